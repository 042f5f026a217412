/*
 * Keeps shortcut items in one table, where each new item gets a 16-bit sequence that serves as its
 * key. An item passes Validate before it is written, then goes through ItemRow, whose members are
 * the buffer the record set reads into and writes from. One field table, c_fields, drives both the
 * validation and the criteria handed to callers, so the two stay in step. Of the writing methods,
 * ReplaceAllItems alone opens a transaction, since it deletes before it adds.
 */
#include "shortcuts/CMyOrvia.h"

#include <algorithm>
#include <limits>

#include "data/common/CCommonDatabase.h"
#include "server/AreaMethods.h"
#include "server/ComHelpers.h"

namespace OrviaData {

using namespace VELORVIADATALib;

namespace {

// The four fields of an item with their validation and criteria fields and
// rules; only the kind is checked.
struct NumberField {
    double (*value)(const _S_MY_ORVIA_ITEM&);
    _E_VALIDATION _S_MY_ORVIA_ITEM_VALIDATION::*valid;
    _S_NUMERIC_DESCR _S_MY_ORVIA_ITEM_CRITERIA::*criteria;
    NumericCriteria rule;
};

using V = _S_MY_ORVIA_ITEM_VALIDATION;
using C = _S_MY_ORVIA_ITEM_CRITERIA;

// Each rule reads applicable, minimum, maximum, default, precision, increment. The kind's {true,
// 0, 2, 0, 0, 1} thus admits 0 to 2, and a kind of 3 makes the whole item fail.
const NumberField c_fields[] = {
    {[](const _S_MY_ORVIA_ITEM& i) { return double(i.nItemSequence); },
     &V::nItemSequence,
     &C::intItemSequence,
     {false, 1, 9999, 1, 0, 1}},
    {[](const _S_MY_ORVIA_ITEM& i) { return double(i.eType); }, &V::eType, &C::intType, {true, 0, 2, 0, 0, 1}},
    {[](const _S_MY_ORVIA_ITEM& i) { return double(i.nOrder); }, &V::nOrder, &C::intOrder, {false, 1, 9999, 1, 0, 1}},
    {[](const _S_MY_ORVIA_ITEM& i) { return double(i.nId); }, &V::nId, &C::intId, {false, 0, 9999, 0, 0, 1}},
};

// One row of MY_ORVIA: sequence, kind, identifier, order.
struct ItemRow {
    std::int16_t sequence = 0;
    std::int16_t type = 0;
    std::int32_t id = 0;
    std::int32_t order = 0;

    // Columns are bound by position to this object's own members, so the row must stay where it is
    // while the binding is in use, and the numbers must follow the column order that SELECT *
    // gives.
    platform::db::RecordBinding Binding()
    {
        platform::db::RecordBinding binding;
        binding.bind(1, sequence).bind(2, type).bind(3, id).bind(4, order);
        return binding;
    }

    // A negative kind is stored as 0.
    void From(const _S_MY_ORVIA_ITEM& item)
    {
        sequence = item.nItemSequence;
        type = static_cast<std::int16_t>(std::max<std::int32_t>(item.eType, 0));
        id = item.nId;
        order = item.nOrder;
    }
    void Into(_S_MY_ORVIA_ITEM& item) const
    {
        item.nItemSequence = sequence;
        item.eType = static_cast<_E_SHORTCUT_BAR_ITEM>(type);
        item.nOrder = order;
        item.nId = id;
    }
};

// The loop does not stop at the first bad field: the verdict is stored before `ok` is worked out,
// so the caller gets one for each field.
HRESULT Validate(const _S_MY_ORVIA_ITEM& item, _S_MY_ORVIA_ITEM_VALIDATION& valid)
{
    bool ok = true;
    for (const NumberField& field : c_fields) {
        valid.*field.valid = ValidateNumber(field.value(item), field.rule);
        ok = ok && valid.*field.valid == DATA_VALID;
    }
    return ok ? S_OK : E_ODT_VALIDATION_ERR;
}

} // namespace

HRESULT CMyOrvia::ValidateMyOrviaItem(_S_MY_ORVIA_ITEM* pItem, _S_MY_ORVIA_ITEM_VALIDATION* pValid)
{
    if (!pItem || !pValid) return E_POINTER;
    return Validate(*pItem, *pValid);
}

HRESULT CMyOrvia::GetValidationCriteria(_S_MY_ORVIA_ITEM_CRITERIA* pValidCrit)
{
    if (!pValidCrit) return E_POINTER;
    for (const NumberField& field : c_fields) pValidCrit->*field.criteria = ToDescr(field.rule);
    return S_OK;
}

namespace {

// Adds `item` under a sequence one above the highest; raises platform::db::DbError.
HRESULT AddRow(_S_MY_ORVIA_ITEM& item)
{
    // Writable because addNew uses the same set; the statement's ascending order is what makes the
    // last row the highest.
    OpenSet set(CSystemQueries::ShortcutItems(), true);
    ItemRow row;
    platform::db::RecordBinding binding = row.Binding();
    set->bind(binding);
    // One above the highest sequence: removing the last item frees its
    // number again, a gap in the middle stays.
    std::int32_t highest = 0;
    // moveLast fills the bound row. Stored sequences 1, 2 and 5 give 6; an empty table leaves
    // `highest` at 0 and gives 1.
    if (!set.Empty()) {
        set->moveLast();
        highest = row.sequence;
    }
    // The sequence is a 16-bit number: past its end there is none to give.
    if (highest >= std::numeric_limits<std::int16_t>::max()) return E_ODT_INVALID_ARG;
    item.nItemSequence = static_cast<std::int16_t>(highest + 1);
    row.From(item);
    set->addNew(binding);
    return S_OK;
}

} // namespace

// The sequence the caller put in the item is not used: AddRow overwrites it with the new one.
HRESULT CMyOrvia::AddItem(_S_MY_ORVIA_ITEM* pItem)
{
    if (!pItem) return E_POINTER;
    _S_MY_ORVIA_ITEM_VALIDATION valid;
    HRESULT hr = Validate(*pItem, valid);
    if (FAILED(hr)) return hr;
    return AreaWork("CMyOrvia::AddItem()", "Unable to add record in CMyOrvia::AddItem()",
                    [&] { return AddRow(*pItem); });
}

HRESULT CMyOrvia::ReplaceAllItems(_S_MY_ORVIA_ITEM* pItems, std::int16_t nNumItems)
{
    // A null array is accepted with a count of 0, which just empties the table.
    if (nNumItems < 0 || (nNumItems > 0 && !pItems)) return E_POINTER;
    _S_MY_ORVIA_ITEM_VALIDATION valid;
    for (std::int16_t i = 0; i < nNumItems; ++i)
        if (const HRESULT hr = Validate(pItems[i], valid); FAILED(hr)) return hr;
    // One transaction: a write refused part way leaves every item as it was.
    if (const HRESULT hr = CCommonDatabase::BeginTran(CCommonDatabase::kServerSide, nullptr); FAILED(hr))
        return E_ODT_DATABASE_ERR;
    HRESULT hr = AreaWork("CMyOrvia::ReplaceAllItems()", "Unable to store records in CMyOrvia::ReplaceAllItems()", [&] {
        RunStatement(CSystemQueries::DeleteShortcutItems());
        // AddRow opens the table anew for each item and sees those just added, so three items get
        // 1, 2 and 3 in array order. A return here leaves only the lambda, so the rollback below
        // still runs.
        for (std::int16_t i = 0; i < nNumItems; ++i)
            if (const HRESULT added = AddRow(pItems[i]); FAILED(added)) return added;
        return S_OK;
    });
    if (FAILED(hr)) {
        CCommonDatabase::RollbackTran(CCommonDatabase::kServerSide);
        return hr;
    }
    return FAILED(CCommonDatabase::CommitTran(CCommonDatabase::kServerSide)) ? E_ODT_DATABASE_ERR : S_OK;
}

HRESULT CMyOrvia::GetAllItems(_S_MY_ORVIA_ITEM** ppItems, std::int16_t* pNumItems)
{
    return ReadAllOut<ItemRow>(CSystemQueries::ShortcutItems(), "CMyOrvia::GetAllItems()",
                               "Unable to retrieve records in CMyOrvia::GetAllItems()", ppItems, pNumItems,
                               [](const ItemRow& row, _S_MY_ORVIA_ITEM& item) { row.Into(item); });
}

HRESULT CMyOrvia::GetItem(_S_MY_ORVIA_ITEM* pItem)
{
    if (!pItem) return E_POINTER;
    return AreaWork("CMyOrvia::GetItem()", "Unable to retrieve record in CMyOrvia::GetItem()", [&] {
        // The item's sequence is the key on the way in; the item is overwritten only once a row is
        // found.
        OpenSet set(CSystemQueries::ShortcutItem(pItem->nItemSequence), false);
        ItemRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        if (set.Empty()) return E_ODT_RECORD_NOT_FOUND;
        row.Into(*pItem);
        return S_OK;
    });
}

HRESULT CMyOrvia::RemoveItem(std::int16_t nSequence)
{
    return AreaWork("CMyOrvia::RemoveItem()", "Error deleting record in CMyOrvia::RemoveItem()", [&] {
        // Removed rows are not counted, so a sequence that no row has is answered like a removed
        // one.
        RunStatement(CSystemQueries::DeleteShortcutItem(nSequence));
        return S_OK;
    });
}

HRESULT CMyOrvia::RemoveAllItems()
{
    return AreaWork("CMyOrvia::RemoveAllItems()", "Error deleting records in CMyOrvia::RemoveAllItems()", [&] {
        RunStatement(CSystemQueries::DeleteShortcutItems());
        return S_OK;
    });
}

} // namespace OrviaData
