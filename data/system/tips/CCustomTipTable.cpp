/*
 * Reads and changes custom tips through record sets and statements built by CSystemQueries. Each
 * method passes its database work to TableWork as a lambda, together with the error text for that
 * operation. Reading, adding and updating share TipRow, whose fields are tied to the columns by a
 * binding, so data moves between the record and the row without separate copying code.
 */
#include "tips/CCustomTipTable.h"

#include "data/common/CCommonDatabase.h"
#include "platform/db/RecordBinding.h"
#include "store/OpenSet.h"

namespace OrviaData {

using namespace VELORVIADATALib;

namespace {

constexpr std::size_t c_maxTextChars = 254;

struct TipRow {
    std::int32_t id = 0;
    std::string text;

    // The binding refers to this row's own fields, so the row must stay in place and outlive it.
    platform::db::RecordBinding Binding()
    {
        platform::db::RecordBinding binding;
        binding.bind(2, id).bind(3, text, c_maxTextChars);
        return binding;
    }
};

} // namespace

HRESULT CCustomTipTable::GetAll(std::vector<Tip>& tips)
{
    tips.clear();
    return TableWork("Error retrieving all records in CTipTexts::GetCustomTipIDs()", [&] {
        OpenSet set(CSystemQueries::CustomTips(), false);
        TipRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        // The loop relies on the row holding the current record after bind and after each
        // moveNext, so a tip is copied out before moving on.
        for (; !set.Empty() && !set->eof(); set->moveNext()) tips.push_back({row.id, row.text});
        return S_OK;
    });
}

HRESULT CCustomTipTable::GetText(std::int32_t id, std::optional<std::string>& text)
{
    text.reset();
    // Ids below 100 are refused before the database is opened; an id without a record leaves the
    // text unset and still gives S_OK.
    if (id < c_firstTipId) return E_ODT_INVALID_ARG;
    return TableWork("Error retrieving record in CTipTexts::GetCustomTipText()", [&] {
        OpenSet set(CSystemQueries::CustomTip(id), false);
        TipRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        if (!set.Empty()) text = row.text;
        return S_OK;
    });
}

HRESULT CCustomTipTable::Add(const std::string& text, std::int32_t& id)
{
    return TableWork("in CTipTexts::AddTip()", [&] {
        TipRow row;
        platform::db::RecordBinding binding = row.Binding();
        return AddWithNewId(
            CSystemQueries::CustomTips(), CCommonDatabase::CUSTOM_TIP_MESSAGES, c_firstTipId, c_lastTipId, binding,
            [&] { return row.id; },
            [&](std::int32_t newId) {
                // Assigns into the existing row, so the binding made above still points at the
                // fields that are to be stored.
                row = {newId, text};
            },
            id);
    });
}

HRESULT CCustomTipTable::Update(std::int32_t id, const std::string& text)
{
    return TableWork("Unable to retrieve or update record in CTipTexts::UpdateTip()", [&] {
        OpenSet set(CSystemQueries::CustomTip(id), true);
        TipRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        if (set.Empty()) return E_ODT_RECORD_NOT_FOUND;
        // Set after bind, so that the new text, not the one read from the record, is what update
        // writes.
        row.text = text;
        set->update(binding);
        return S_OK;
    });
}

HRESULT CCustomTipTable::Delete(std::int32_t id)
{
    return TableWork("Unable to delete record in CTipTexts::DeleteTip()", [&] {
        // Unlike Update, this does not look for the record first, so an id without one is not
        // reported as E_ODT_RECORD_NOT_FOUND.
        RunStatement(CSystemQueries::DeleteCustomTip(id));
        return S_OK;
    });
}

} // namespace OrviaData
