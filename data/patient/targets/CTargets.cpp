/*
 * Keeps a patient's target levels in memory, one record per measurement parameter, and moves them
 * between callers and the TARGETS table. Load fills the set from the stored rows or falls back to
 * a default BG target. The put methods change the set only after every record handed in has passed
 * the criteria, and Save replaces the patient's rows with the whole set. A change therefore
 * reaches the table only with the next Save.
 */
#include "CTargets.h"

#include <vector>

#include "AreaWork.h"
#include "CPatientQueries.h"
#include "PatientRecords.h"
#include "PatientRow.h"
#include "data/common/CriteriaTables.h"
#include "data/common/FieldValidators.h"
#include "data/common/MptErrors.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;
using Table = CCommonDatabase::TableIndex;
namespace rule = criteria::target_info;

namespace {

// The criteria of one parameter's target; the parameter field admits only
// the parameter itself (or -1, its default).
struct TargetRules {
    _E_MEAS_PARAM param;
    criteria::Numeric measParam, high, low, hypo;
};

constexpr criteria::Numeric OnlyParameter(_E_MEAS_PARAM param) { return criteria::Whole(param, param, -1, 0); }

// Only BG has criteria for all three levels; the others use the high level and switch low and hypo
// off. A parameter without an entry here can be neither validated nor stored through the put
// methods.
constexpr TargetRules c_rules[] = {
    {VELORVIADATALib::PARAM_BG, OnlyParameter(VELORVIADATALib::PARAM_BG), rule::BgHigh, rule::BgLow, rule::BgHypo},
    {VELORVIADATALib::PARAM_KETONES, OnlyParameter(VELORVIADATALib::PARAM_KETONES), rule::KetonesHigh,
     criteria::kNumberOff, criteria::kNumberOff},
    {VELORVIADATALib::PARAM_HBA1C, OnlyParameter(VELORVIADATALib::PARAM_HBA1C), rule::Hba1cHigh, criteria::kNumberOff,
     criteria::kNumberOff},
    {VELORVIADATALib::PARAM_CARBOHYDRATE, OnlyParameter(VELORVIADATALib::PARAM_CARBOHYDRATE), rule::CarbsHigh,
     criteria::kNumberOff, criteria::kNumberOff},
};

// Null means that the parameter has no target rules, so callers must test for it. Otherwise the
// pointer leads into the constant table and stays valid.
const TargetRules* RulesOf(_E_MEAS_PARAM param)
{
    for (const TargetRules& r : c_rules)
        if (r.param == param) return &r;
    return nullptr;
}

validation::Code Check(double value, const criteria::Numeric& d)
{
    return validation::CheckNumber(value, d.bApplicable == 1, d.dMinValue, d.dMaxValue, d.dDefaultValue);
}

// Fills the record's validation entry; S_OK when every field is valid.
HRESULT ValidateTarget(const _S_TARGET_INFO& target, _S_TARGET_INFO_VALIDATION& valid)
{
    const TargetRules* rules = RulesOf(target.eMeasParam);
    if (!rules) {
        // No criteria to hold the levels against: only the parameter is wrong.
        valid = {DATA_INVALID_VALUE, DATA_VALID, DATA_VALID, DATA_VALID};
        return E_MPT_INVALID_DATA;
    }
    validation::Code param = Check(target.eMeasParam, rules->measParam);
    validation::Code high = Check(target.dHighLevel, rules->high);
    validation::Code low = Check(target.dLowLevel, rules->low);
    validation::Code hypo = Check(target.dHypoLevel, rules->hypo);
    // The order of the levels is checked for BG alone, as the other parameters use just one level.
    // An order error replaces the result of that field's own range check, and at most one field
    // gets it: low is marked only when high is in order.
    if (target.eMeasParam == VELORVIADATALib::PARAM_BG) {
        validation::Code highOrder = validation::kValid, lowOrder = validation::kValid;
        validation::CheckTargetLevels(target.dHighLevel, target.dLowLevel, target.dHypoLevel, highOrder, lowOrder);
        if (highOrder != validation::kValid)
            high = highOrder;
        else if (lowOrder != validation::kValid)
            low = lowOrder;
    }
    // The casts rely on validation::Code and _E_VALIDATION using the same numbers.
    valid.eMeasParam = static_cast<_E_VALIDATION>(param);
    valid.dHighLevel = static_cast<_E_VALIDATION>(high);
    valid.dLowLevel = static_cast<_E_VALIDATION>(low);
    valid.dHypoLevel = static_cast<_E_VALIDATION>(hypo);
    const bool allValid = param == validation::kValid && high == validation::kValid && low == validation::kValid &&
                          hypo == validation::kValid;
    return allValid ? S_OK : E_MPT_INVALID_DATA;
}

// One TARGETS row as bound by column position.
struct TargetRow {
    std::uint32_t id = 0;
    std::uint32_t patientId = 0;
    std::int16_t param = 0;
    double high = 0;
    double low = 0;
    double hypo = 0;

    // The binding refers to the members of this row, so the row must stay in place for as long as
    // the binding is used. The numbers are column positions and have to follow the column order of
    // TARGETS.
    platform::db::RecordBinding Binding()
    {
        platform::db::RecordBinding binding;
        binding.bind(1, id, platform::db::RecordBinding::ReadOnly)
            .bind(2, patientId)
            .bind(3, param)
            .bind(4, high)
            .bind(5, low)
            .bind(6, hypo);
        return binding;
    }
};

} // namespace

_S_TARGET_INFO CTargets::GetDefaultTarget()
{
    return {VELORVIADATALib::PARAM_BG, rule::BgHigh.dDefaultValue, rule::BgLow.dDefaultValue,
            rule::BgHypo.dDefaultValue};
}

HRESULT CTargets::GetAllTargets(_S_TARGET_INFO** ppTargets, std::int16_t* pNumTargets) const
{
    if (!ppTargets || !pNumTargets) return E_POINTER;
    *ppTargets = nullptr;
    *pNumTargets = 0;
    if (targets_.empty()) return S_OK;
    // The caller owns this block and frees it with CoTaskMemFree. An empty set has already
    // answered S_OK with null and 0.
    auto* copy = static_cast<_S_TARGET_INFO*>(CoTaskMemAlloc(sizeof(_S_TARGET_INFO) * targets_.size()));
    if (!copy) return LogOutOfMemory("in CTargets::GetAllTargets().");
    std::size_t i = 0;
    for (const auto& [param, target] : targets_) copy[i++] = target;
    *ppTargets = copy;
    *pNumTargets = static_cast<std::int16_t>(targets_.size());
    return S_OK;
}

// The parameter in the record is the search key; only the three levels are written, and nothing
// changes when no target is found.
HRESULT CTargets::GetTarget(_S_TARGET_INFO* pTargetInfo) const
{
    if (!pTargetInfo) return E_POINTER;
    const auto found = targets_.find(pTargetInfo->eMeasParam);
    if (found == targets_.end()) return E_MPT_RECORD_NOT_FOUND;
    pTargetInfo->dHighLevel = found->second.dHighLevel;
    pTargetInfo->dLowLevel = found->second.dLowLevel;
    pTargetInfo->dHypoLevel = found->second.dHypoLevel;
    return S_OK;
}

HRESULT CTargets::PutTarget(const _S_TARGET_INFO* pTargetInfo)
{
    if (!pTargetInfo) return E_POINTER;
    // The findings for each field are dropped here; a caller who needs them calls ValidateTargets.
    _S_TARGET_INFO_VALIDATION scratch{};
    const HRESULT hr = ValidateTargets(pTargetInfo, &scratch, 1);
    if (FAILED(hr)) return hr;
    targets_[pTargetInfo->eMeasParam] = *pTargetInfo;
    return S_OK;
}

// Replaces the whole set, so a parameter absent from the array loses its target, while PutTarget
// leaves the others alone. One invalid record refuses the entire array and keeps the former set.
HRESULT CTargets::PutTargets(const _S_TARGET_INFO* pTargets, std::int16_t nNumTargets)
{
    if (nNumTargets < 1) return E_MPT_INVALID_ARG;
    if (!pTargets) return E_POINTER;
    std::vector<_S_TARGET_INFO_VALIDATION> scratch(static_cast<std::size_t>(nNumTargets));
    const HRESULT hr = ValidateTargets(pTargets, scratch.data(), nNumTargets);
    if (FAILED(hr)) return hr;
    Targets taken;
    // emplace keeps the first record of a parameter: of two BG targets in the array, the second is
    // ignored.
    for (std::int16_t i = 0; i < nNumTargets; ++i) taken.emplace(pTargets[i].eMeasParam, pTargets[i]);
    targets_ = std::move(taken);
    return S_OK;
}

HRESULT CTargets::ValidateTargets(const _S_TARGET_INFO* pTargets, _S_TARGET_INFO_VALIDATION* pValid,
                                  std::int16_t nNumTargets) const
{
    if (nNumTargets < 1) return E_MPT_INVALID_ARG;
    if (!pTargets || !pValid) return E_POINTER;
    for (std::int16_t i = 0; i < nNumTargets; ++i) {
        const HRESULT hr = ValidateTarget(pTargets[i], pValid[i]);
        // Stops at the first invalid record, so later entries of pValid are not written: if the
        // second of three fails, pValid[2] keeps its old content.
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT CTargets::GetValidationCriteria(_E_MEAS_PARAM eMeasCategory, _S_TARGET_INFO_CRITERIA* pValidCrit) const
{
    if (!pValidCrit) return E_POINTER;
    const TargetRules* rules = RulesOf(eMeasCategory);
    if (!rules) return E_MPT_INVALID_ARG;
    pValidCrit->intMeasParam = criteria::As<_S_NUMERIC_DESCR>(rules->measParam);
    pValidCrit->fpHighLevel = criteria::As<_S_NUMERIC_DESCR>(rules->high);
    pValidCrit->fpLowLevel = criteria::As<_S_NUMERIC_DESCR>(rules->low);
    pValidCrit->fpHypoLevel = criteria::As<_S_NUMERIC_DESCR>(rules->hypo);
    return S_OK;
}

HRESULT CTargets::Load(std::uint32_t patientId)
{
    patientId_ = patientId;
    const auto useDefault = [this] {
        const _S_TARGET_INFO target = GetDefaultTarget();
        targets_ = {{target.eMeasParam, target}};
        return S_OK;
    };
    // Id 0 gets the default target without a query.
    if (patientId == 0) return useDefault();
    return AreaWork("Error in CTargets::GetAllTargetsFromDB().", [&]() -> HRESULT {
        Statement statement = CPatientQueries::SelectByPatient(Table::TARGETS, patientId);
        statement.sql += " ORDER BY TargetsID"; // the order they were written in, whatever the storage
        ServerSet set(statement, false);
        // A patient without targets (imported or converted) opens with the default target.
        if (set.Empty()) return useDefault();
        TargetRow row;
        platform::db::RecordBinding binding = row.Binding();
        // From here on the current record's columns appear in row, and each moveNext refills it.
        set->bind(binding);
        Targets read;
        for (; !set->eof(); set->moveNext()) {
            const auto param = static_cast<_E_MEAS_PARAM>(row.param);
            read.emplace(param,
                         _S_TARGET_INFO{param, row.high, row.low, row.hypo}); // the first row of a parameter counts
        }
        // Taken over only after the last row is read, so an error midway leaves the former targets
        // in place.
        targets_ = std::move(read);
        return S_OK;
    });
}

// The rows are written under the id passed in, not the one Load kept, so a patient loaded with id
// 0 can be saved under a new id.
HRESULT CTargets::Save(std::uint32_t patientId)
{
    // Refused before the delete, so an empty set cannot wipe the stored rows.
    if (targets_.empty()) return E_MPT_INVALID_ARG;
    const HRESULT hr = AreaWork("Error in CTargets::DeleteAllTargets().", [&] {
        ServerSet(CPatientQueries::DeleteByPatient(Table::TARGETS, patientId), true);
        return S_OK;
    });
    // Inserting beside rows that were not deleted would leave two for one parameter, and Load
    // would take the one with the lower TargetsID.
    if (FAILED(hr)) return hr;
    return AreaWork("Error in CTargets::SaveTargets().", [&] {
        ServerSet set(Table::TARGETS);
        TargetRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        for (const auto& [param, target] : targets_) {
            row.patientId = patientId;
            row.param = static_cast<std::int16_t>(param);
            row.high = target.dHighLevel;
            row.low = target.dLowLevel;
            row.hypo = target.dHypoLevel;
            // Adds a record from the current values of row, so all its fields must be set before
            // this call.
            set->addNew(binding);
        }
        return S_OK;
    });
}

} // namespace MetaPatient
