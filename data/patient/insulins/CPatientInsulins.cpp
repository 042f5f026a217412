/*
 * Keeps one patient's insulins in memory and moves them between callers, validation and a single
 * database row. Load fills the slots and the flag, PutInsulinsInfo replaces them after validation,
 * GetInsulinsInfo hands out copies, and Save writes the slots back. Changes made through
 * PutInsulinsInfo stay in memory until Save runs. The methods that replace the slots build the new
 * ones aside and move them in last, so a failure part way leaves the old slots in place. Work that
 * can throw runs inside AreaWork, which returns an HRESULT under the given log text.
 */
#include "CPatientInsulins.h"

#include "AreaWork.h"
#include "CPatientQueries.h"
#include "PatientRecords.h"
#include "PatientRow.h"
#include "data/common/CriteriaTables.h"
#include "data/common/FieldValidators.h"
#include "data/common/MptErrors.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;
using VELORVIADATALib::INSULIN_NONE;
using Table = CCommonDatabase::TableIndex;
namespace rule = criteria::patient_insulin;

namespace {

// This is the length passed for the abbreviation columns. It is not a count of UTF-8 bytes: the
// store tests keep five characters that take ten bytes.
constexpr std::size_t c_abbrLength = 5;

// One PATIENT_INSULINS row as bound by column position: the key, the
// patient, four type/abbreviation pairs and the flag.
struct InsulinsRow {
    std::uint32_t id = 0;
    std::uint32_t patientId = 0;
    std::array<std::int16_t, CPatientInsulins::c_slotCount> types{};
    std::array<std::string, CPatientInsulins::c_slotCount> abbrs;
    bool usesInsulin = false;

    // The binding refers to this row's own members, which is why Load can read them after bind and
    // Save can set them before addNew. The row must therefore stay in place and outlive the
    // binding.
    platform::db::RecordBinding Binding()
    {
        platform::db::RecordBinding binding;
        binding.bind(1, id, platform::db::RecordBinding::ReadOnly).bind(2, patientId);
        // Each slot takes two neighbouring columns: k = 0 gives 3 and 4, k = 3 gives 9 and 10,
        // which leaves 11 for the flag.
        for (int k = 0; k < CPatientInsulins::c_slotCount; ++k)
            binding.bind(3 + 2 * k, types[k]).bind(4 + 2 * k, abbrs[k], c_abbrLength);
        binding.bind(11, usesInsulin);
        return binding;
    }
};

// Writes the verdict whether or not the value passes. The cast relies on validation::Code and
// _E_VALIDATION using the same numbers.
bool IsValidNumber(const criteria::Numeric& r, double value, _E_VALIDATION& result)
{
    const validation::Code code = validation::CheckNumber(value, r.bApplicable, r.dMinValue, r.dMaxValue,
                                                          r.dDefaultValue);
    result = static_cast<_E_VALIDATION>(code);
    return code == validation::kValid;
}

// Frees the abbreviations of the first `count` records and the block.
void FreeRecords(_S_PATIENT_INSULIN* records, int count) noexcept
{
    if (!records) return;
    // SysFreeString accepts null, so a partly filled block can be freed with its full count.
    for (int i = 0; i < count; ++i) SysFreeString(records[i].pszInsAbbr);
    CoTaskMemFree(records);
}

} // namespace

HRESULT CPatientInsulins::GetInsulinsInfo(std::int32_t* pbUsesInsulin, _S_PATIENT_INSULIN** ppInsulinInfo,
                                          std::int16_t* pNumIns) const
{
    if (!pbUsesInsulin || !ppInsulinInfo || !pNumIns) return E_POINTER;
    *ppInsulinInfo = nullptr;
    *pNumIns = 0;
    // The block is held here until it is complete. On a failure inside the work the caller finds
    // null and a count of 0, with nothing to free.
    _S_PATIENT_INSULIN* copy = nullptr;
    const HRESULT hr = AreaWork("In CPatientInsulins::GetInsulinsInfo()", [&] {
        copy = NewTaskArray<_S_PATIENT_INSULIN>(c_shownCount);
        try {
            for (std::int16_t k = 0; k < c_shownCount; ++k) {
                copy[k].nInsNumber = static_cast<std::int16_t>(k + 1);
                copy[k].eInsulin = slots_[k].insulin;
                copy[k].pszInsAbbr = NewBstr(slots_[k].abbr);
            }
        } catch (...) {
            FreeRecords(copy, c_shownCount); // the zeroed block holds null for those not made
            copy = nullptr;
            throw;
        }
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    *pbUsesInsulin = usesInsulin_;
    *ppInsulinInfo = copy;
    *pNumIns = c_shownCount;
    return S_OK;
}

HRESULT CPatientInsulins::PutInsulinsInfo(std::int32_t bUsesInsulin, const _S_PATIENT_INSULIN* pInsulinInfo,
                                          std::int16_t nNumIns)
{
    // A count of 0 is refused, so emptying the slots takes at least one record with INSULIN_NONE.
    if (nNumIns < 1 || nNumIns > c_slotCount) return E_MPT_INVALID_ARG;
    if (!pInsulinInfo) return E_POINTER;
    // The verdicts are dropped here. A caller that wants to know which field failed has to call a
    // validation method itself.
    std::array<_S_PATIENT_INSULIN_VALIDATION, c_slotCount> scratch{};
    HRESULT hr = ValidateInsulinsInfo(pInsulinInfo, scratch.data(), nNumIns);
    if (FAILED(hr)) return hr;
    // Slots start out empty, so those past nNumIns end up cleared: one record leaves slots two to
    // four without an insulin. Text conversion works on this copy and cannot leave slots_ half
    // changed.
    Slots taken{};
    hr = AreaWork("In CPatientInsulins::PutInsulinsInfo()", [&] {
        for (std::int16_t k = 0; k < nNumIns; ++k) {
            taken[k].insulin = pInsulinInfo[k].eInsulin;
            // An empty slot keeps no abbreviation: whatever it held was never
            // checked and could not be stored.
            if (taken[k].insulin != INSULIN_NONE) taken[k].abbr = platform::com::BstrToUtf8(pInsulinInfo[k].pszInsAbbr);
        }
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    slots_ = std::move(taken);
    // The flag is kept as given, and Save and Load reduce it to 0 or 1. A value of 5 reads back as
    // 5 until the patient is loaded again, then as 1.
    usesInsulin_ = bUsesInsulin;
    return S_OK;
}

HRESULT CPatientInsulins::ValidateInsulinsInfo(const _S_PATIENT_INSULIN* pInsulinInfo,
                                               _S_PATIENT_INSULIN_VALIDATION* pValid, std::int16_t nNumIns) const
{
    return Validate(pInsulinInfo, pValid, nNumIns, false);
}

HRESULT CPatientInsulins::ValidateInsulinsUIInfo(const _S_PATIENT_INSULIN* pInsulinInfo,
                                                 _S_PATIENT_INSULIN_VALIDATION* pValid, std::int16_t nNumIns) const
{
    return Validate(pInsulinInfo, pValid, nNumIns, true);
}

HRESULT CPatientInsulins::Validate(const _S_PATIENT_INSULIN* pInsulinInfo, _S_PATIENT_INSULIN_VALIDATION* pValid,
                                   std::int16_t nNumIns, bool forUserInterface) const
{
    if (nNumIns < 1 || nNumIns > c_slotCount) return E_MPT_INVALID_ARG;
    if (!pInsulinInfo || !pValid) return E_POINTER;
    const criteria::Text& abbrRule = forUserInterface ? rule::InsAbbrRequired : rule::InsAbbr;
    // Cleared up front because the scan below may return early, and the later entries must not
    // hold leftovers from the caller.
    for (std::int16_t k = 0; k < nNumIns; ++k) pValid[k] = {};
    for (std::int16_t k = 0; k < nNumIns; ++k) {
        const _S_PATIENT_INSULIN& record = pInsulinInfo[k];
        _S_PATIENT_INSULIN_VALIDATION& valid = pValid[k];
        bool ok = IsValidNumber(rule::InsNumber, record.nInsNumber, valid.nInsNumber);
        // The check stands left of && so that it runs even when the number has failed, and both
        // verdicts are filled in.
        ok = IsValidNumber(rule::Insulin, record.eInsulin, valid.eInsulin) && ok;
        // The text beside an empty slot is ignored, which matches PutInsulinsInfo dropping it.
        if (record.eInsulin != INSULIN_NONE) {
            const validation::Code abbr =
                validation::CheckText(validation::CharacterCount(record.pszInsAbbr), abbrRule.bApplicable,
                                      abbrRule.bRequired, abbrRule.nMaxLen);
            valid.pszInsAbbr = static_cast<_E_VALIDATION>(abbr);
            ok = ok && abbr == validation::kValid;
        }
        if (!ok) return E_MPT_INVALID_DATA;
    }
    return S_OK;
}

HRESULT CPatientInsulins::GetValidationCriteria(_S_PATIENT_INSULIN_CRITERIA* pValidCrit) const
{
    if (!pValidCrit) return E_POINTER;
    pValidCrit->intInsNumber = criteria::As<_S_NUMERIC_DESCR>(rule::InsNumber);
    pValidCrit->intInsulin = criteria::As<_S_NUMERIC_DESCR>(rule::Insulin);
    pValidCrit->txtInsAbbr = criteria::As<_S_TEXT_DESCR>(rule::InsAbbrRequired);
    return S_OK;
}

HRESULT CPatientInsulins::ValidateTesseraMeterInsulins() const
{
    platform::com::ComPtr<VELORVIADATALib::IInsulins> catalogue;
    const HRESULT hr = catalogue.CreateInstance(VELORVIADATALib::CLSID_CoOrviaData, nullptr, CLSCTX_ALL);
    if (FAILED(hr)) return hr;
    return ValidateTesseraMeterInsulins(catalogue.Get());
}

HRESULT CPatientInsulins::ValidateTesseraMeterInsulins(VELORVIADATALib::IInsulins* catalogue) const
{
    if (!catalogue) return E_POINTER;
    std::int32_t uses = 0;
    _S_PATIENT_INSULIN* insulins = nullptr;
    std::int16_t count = 0;
    HRESULT hr = GetInsulinsInfo(&uses, &insulins, &count);
    if (FAILED(hr)) return hr;
    // Compares with S_OK rather than using SUCCEEDED, because S_FALSE is a success code and must
    // end the loop too. If the second insulin is refused, the third is not asked about. The fourth
    // slot is not in the list GetInsulinsInfo returns.
    for (std::int16_t k = 0; k < count && hr == S_OK; ++k) hr = catalogue->IsTesseraSupportedInsulin(insulins[k].eInsulin);
    // Freed before the result is examined, so both ways out release the strings and the block.
    FreeRecords(insulins, count);
    if (FAILED(hr)) return hr;
    return hr == S_OK ? S_OK : S_FALSE;
}

HRESULT CPatientInsulins::Load(std::uint32_t patientId)
{
    patientId_ = patientId;
    // ID 0 resets the area without touching the database.
    if (patientId == 0) {
        usesInsulin_ = 0;
        slots_ = {};
        return S_OK;
    }
    return AreaWork("Error in CPatientInsulins::GetPatientInsulinFromDB().", [&] {
        Statement statement = CPatientQueries::SelectByPatient(Table::PATIENT_INSULINS, patientId);
        statement.sql += " ORDER BY PatientInsulinsID"; // the first row written, whatever the storage
        ServerSet set(statement, false);
        InsulinsRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        Slots read{};
        bool uses = false;
        // Without a row the defaults stay, so an earlier patient's insulins are replaced by empty
        // slots. With several rows just the first is read.
        if (!set.Empty() && !set->eof()) {
            uses = row.usesInsulin;
            for (int k = 0; k < c_slotCount; ++k) {
                read[k].insulin = static_cast<VELORVIADATALib::_E_INSULIN>(row.types[k]);
                // An empty slot shows no abbreviation, whatever its column holds.
                if (read[k].insulin != INSULIN_NONE) read[k].abbr = row.abbrs[k];
            }
        }
        slots_ = std::move(read);
        usesInsulin_ = uses ? 1 : 0;
        return S_OK;
    });
}

HRESULT CPatientInsulins::Save(std::uint32_t patientId)
{
    // The old row goes first, so repeated saves leave one row. Delete and insert are separate
    // steps with their own log texts. If the insert fails, the delete has already run, and undoing
    // it is up to the caller's transaction.
    const HRESULT hr = AreaWork("Error in CPatientInsulins::DeletePatientInsulins().", [&] {
        ServerSet(CPatientQueries::DeleteByPatient(Table::PATIENT_INSULINS, patientId), true);
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    return AreaWork("Error in CPatientInsulins::SavePatientInsulins().", [&] {
        ServerSet set(Table::PATIENT_INSULINS);
        InsulinsRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        row.patientId = patientId;
        // Writes the fourth slot too, although GetInsulinsInfo does not show it.
        for (int k = 0; k < c_slotCount; ++k) {
            row.types[k] = static_cast<std::int16_t>(slots_[k].insulin);
            row.abbrs[k] = slots_[k].abbr;
        }
        row.usesInsulin = usesInsulin_ != 0;
        set->addNew(binding);
        return S_OK;
    });
}

} // namespace MetaPatient
