#include "physicians/CPhysicians.h"

#include <array>
#include <string>

#include "platform/com/Bstr.h"
#include "server/AreaMethods.h"
#include "server/ComHelpers.h"
#include "server/OutArray.h"

namespace OrviaData {

using namespace VELORVIADATALib;

namespace {

// The twelve texts of a physician: record field, validation field, criteria
// field and rule, in the order of the table's columns 2 to 13.
struct TextField {
    BSTR _S_PHYSICIAN_INFO::*text;
    _E_VALIDATION _S_PHYSICIAN_INFO_VALIDATION::*valid;
    _S_TEXT_DESCR _S_PHYSICIAN_INFO_CRITERIA::*criteria;
    TextCriteria rule;
};

using I = _S_PHYSICIAN_INFO;
using V = _S_PHYSICIAN_INFO_VALIDATION;
using C = _S_PHYSICIAN_INFO_CRITERIA;

constexpr std::size_t c_textCount = 12;
const TextField c_textFields[c_textCount] = {
    {&I::pszTitle, &V::pszTitle, &C::txtTitle, {true, false, 12}},
    {&I::pszFirstName, &V::pszFirstName, &C::txtFirstName, {true, true, 40}},
    {&I::pszLastName, &V::pszLastName, &C::txtLastName, {true, true, 40}},
    {&I::pszAddrLine1, &V::pszAddrLine1, &C::txtAddrLine1, {true, false, 40}},
    {&I::pszAddrLine2, &V::pszAddrLine2, &C::txtAddrLine2, {true, false, 40}},
    {&I::pszCity, &V::pszCity, &C::txtCity, {true, false, 40}},
    {&I::pszStateOrProv, &V::pszStateOrProv, &C::txtStateOrProv, {true, false, 40}},
    {&I::pszPostalCode, &V::pszPostalCode, &C::txtPostalCode, {true, false, 10}},
    {&I::pszPhone, &V::pszPhone, &C::txtPhone, {true, false, 25}},
    {&I::pszEmergPhone, &V::pszEmergPhone, &C::txtEmergPhone, {true, false, 25}},
    {&I::pszFax, &V::pszFax, &C::txtFax, {true, false, 25}},
    {&I::pszEmail, &V::pszEmail, &C::txtEmail, {true, false, 40}},
};
enum { c_title = 0, c_firstName = 1, c_lastName = 2 };

// The key is given by the database and never checked against a range.
const NumericCriteria c_idCriteria{false, 1, 999999, 0, 0, 1};

// One row of PHYSICIAN; the key column is read, never written.
struct PhysicianRow {
    std::uint32_t id = 0;
    std::array<std::string, c_textCount> texts;

    platform::db::RecordBinding Binding()
    {
        platform::db::RecordBinding binding;
        binding.bind(1, id, platform::db::RecordBinding::ReadOnly);
        for (std::size_t i = 0; i < c_textCount; ++i)
            binding.bind(static_cast<int>(i) + 2, texts[i], c_textFields[i].rule.maxLen);
        return binding;
    }

    // A missing text is stored as an empty one.
    static PhysicianRow From(const _S_PHYSICIAN_INFO& record)
    {
        PhysicianRow row;
        row.id = record.orvyPhysicianID;
        for (std::size_t i = 0; i < c_textCount; ++i)
            row.texts[i] = platform::com::BstrToUtf8(record.*c_textFields[i].text);
        return row;
    }

    // Gives every text of `record` (null before) a new string; throws
    // ExOutOfMemory, leaving the strings made so far for the caller to free.
    void Into(_S_PHYSICIAN_INFO& record) const
    {
        record.orvyPhysicianID = id;
        for (std::size_t i = 0; i < c_textCount; ++i) record.*c_textFields[i].text = NewBstr(texts[i]);
    }
};

HRESULT CheckFields(const PhysicianRow& row, _S_PHYSICIAN_INFO_VALIDATION& valid)
{
    valid = {};
    valid.orvyPhysicianID = ValidateNumber(row.id, c_idCriteria);
    bool ok = valid.orvyPhysicianID == DATA_VALID;
    for (std::size_t i = 0; i < c_textCount; ++i) {
        valid.*c_textFields[i].valid = ValidateText(row.texts[i], c_textFields[i].rule);
        ok = ok && valid.*c_textFields[i].valid == DATA_VALID;
    }
    return ok ? S_OK : E_ODT_VALIDATION_ERR;
}

// Rows with the same first name, last name and title as `row`, compared as
// the database compares names (without regard to case).
struct Namesakes {
    bool found = false;
    bool firstIsRow = true; // the first of them (lowest key) is `row` itself; true when none
};

HRESULT DoesPhysicianExist(const PhysicianRow& row, Namesakes& namesakes)
{
    namesakes = {};
    return TableWork("Error retrieving physician record in CPhysicians::DoesPhysicianExist()", [&] {
        OpenSet set(CSystemQueries::PhysicianByName(row.texts[c_firstName], row.texts[c_lastName], row.texts[c_title]),
                    false);
        std::int64_t first = -1;
        for (; !set.Empty() && !set->eof(); set->moveNext()) {
            const std::int64_t id = set->value(0).toInt64();
            if (first < 0 || id < first) first = id;
        }
        namesakes.found = first >= 0;
        namesakes.firstIsRow = !namesakes.found || first == row.id;
        return S_OK;
    });
}

// The fields' checks, then the namesake rule; `namesakes` tells the caller
// what the rule found.
HRESULT Validate(const PhysicianRow& row, _S_PHYSICIAN_INFO_VALIDATION& valid, Namesakes& namesakes)
{
    namesakes = {};
    HRESULT hr = CheckFields(row, valid);
    if (FAILED(hr)) return hr;
    hr = DoesPhysicianExist(row, namesakes);
    if (FAILED(hr)) return hr;
    // A new physician may have no namesake; a stored one only itself.
    const bool clash = row.id == 0 ? namesakes.found : !namesakes.firstIsRow;
    return clash ? E_ODT_PHYSICIAN_EXISTS : S_OK;
}

} // namespace

HRESULT CPhysicians::ValidatePhysicianInfo(_S_PHYSICIAN_INFO* pPhysInfo, _S_PHYSICIAN_INFO_VALIDATION* pValid)
{
    if (!pPhysInfo || !pValid) return E_POINTER;
    return MethodShell("CPhysicians::ValidatePhysicianInfo()", [&] {
        Namesakes namesakes;
        return Validate(PhysicianRow::From(*pPhysInfo), *pValid, namesakes);
    });
}

HRESULT CPhysicians::AddNewPhysician(_S_PHYSICIAN_INFO* pPhysInfo)
{
    if (!pPhysInfo) return E_POINTER;
    return MethodShell("CPhysicians::AddNewPhysician()", [&] {
        PhysicianRow row = PhysicianRow::From(*pPhysInfo);
        _S_PHYSICIAN_INFO_VALIDATION valid;
        Namesakes namesakes;
        HRESULT hr = Validate(row, valid, namesakes);
        if (FAILED(hr)) return hr;
        // Even a record that names a key of its own is new here.
        if (namesakes.found) return E_ODT_PHYSICIAN_EXISTS;
        return TableWork("Error adding record in CPhysicians::AddNewPhysician()", [&] {
            OpenSet set(CSystemQueries::Physicians(), true);
            PhysicianRow buffer;
            platform::db::RecordBinding binding = buffer.Binding();
            set->bind(binding);
            buffer.texts = row.texts;
            set->addNew(binding);
            pPhysInfo->orvyPhysicianID = static_cast<std::uint32_t>(set->value(0).toInt64());
            return S_OK;
        });
    });
}

HRESULT CPhysicians::PutPhysicianInfo(_S_PHYSICIAN_INFO* pPhysInfo)
{
    if (!pPhysInfo) return E_POINTER;
    return MethodShell("CPhysicians::PutPhysicianInfo()", [&] {
        const PhysicianRow row = PhysicianRow::From(*pPhysInfo);
        _S_PHYSICIAN_INFO_VALIDATION valid;
        Namesakes namesakes;
        HRESULT hr = Validate(row, valid, namesakes);
        if (FAILED(hr)) return hr;
        return TableWork("Error updating record in CPhysicians::PutPhysicianInfo()", [&] {
            OpenSet set(CSystemQueries::Physician(row.id), true);
            PhysicianRow stored;
            platform::db::RecordBinding binding = stored.Binding();
            set->bind(binding);
            if (set.Empty()) return E_ODT_RECORD_NOT_FOUND;
            stored.texts = row.texts;
            set->update(binding);
            return S_OK;
        });
    });
}

HRESULT CPhysicians::GetPhysicianInfo(_S_PHYSICIAN_INFO* pPhysInfo)
{
    if (!pPhysInfo) return E_POINTER;
    if (pPhysInfo->orvyPhysicianID == 0) return E_ODT_VALIDATION_ERR;
    return MethodShell("CPhysicians::GetPhysicianInfo()", [&] {
        PhysicianRow stored;
        bool found = false;
        HRESULT hr = TableWork("Error retrieving record in CPhysicians::GetPhysicianInfo()", [&] {
            OpenSet set(CSystemQueries::Physician(pPhysInfo->orvyPhysicianID), false);
            platform::db::RecordBinding binding = stored.Binding();
            set->bind(binding);
            found = !set.Empty();
            return S_OK;
        });
        if (FAILED(hr)) return hr;
        if (!found) return E_ODT_RECORD_NOT_FOUND;
        // The caller's record changes only when every text could be made.
        _S_PHYSICIAN_INFO filled{};
        try {
            stored.Into(filled);
        } catch (...) {
            FreeTexts(filled);
            throw;
        }
        *pPhysInfo = filled;
        return S_OK;
    });
}

HRESULT CPhysicians::GetAllPhysicians(_S_PHYSICIAN_INFO** ppPhysInfo, std::int16_t* pNumPhys)
{
    return ReadAllOut<PhysicianRow>(CSystemQueries::Physicians(), "CPhysicians::GetAllPhysicians()",
                                    "Error retrieving all records in CPhysicians::GetAllPhysicians()", ppPhysInfo,
                                    pNumPhys,
                                    [](const PhysicianRow& row, _S_PHYSICIAN_INFO& record) { row.Into(record); });
}

HRESULT CPhysicians::DeletePhysician(std::uint32_t orvyPhysID)
{
    if (orvyPhysID == 0) return E_ODT_INVALID_ARG;
    // Links of patients to the physician are the patient data store's.
    return AreaWork("CPhysicians::DeletePhysician()", "Error deleting record in CPhysicians::DeletePhysician()", [&] {
        RunStatement(CSystemQueries::DeletePhysician(orvyPhysID));
        return S_OK;
    });
}

HRESULT CPhysicians::GetValidationCriteria(_S_PHYSICIAN_INFO_CRITERIA* pValidCrit)
{
    if (!pValidCrit) return E_POINTER;
    pValidCrit->intOrvyPhysicianID = ToDescr(c_idCriteria);
    for (const TextField& field : c_textFields) pValidCrit->*field.criteria = ToDescr(field.rule);
    return S_OK;
}

} // namespace OrviaData
