#pragma once
// The patient's goals (IPersonalGoals): one target per measured parameter,
// blood glucose with a high and a low target and a hypoglycaemia threshold,
// ketones, HbA1c and carbohydrates with an upper value only. Levels are held
// in the parameter's standard unit (blood glucose in mg/dL); showing them in
// the user's display unit is the caller's business. Checked before they are
// taken, loaded when the patient is opened and written back (all rows anew)
// by the patient's save inside its transaction.
#include <cstdint>
#include <map>

#include "CPatientArea.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/HResult.h"

namespace MetaPatient {

class CTargets : public CPatientArea {
public:
    // Keyed and iterated by ascending parameter value.
    using Targets = std::map<VELMETAPATIENTLib::_E_MEAS_PARAM, VELMETAPATIENTLib::_S_TARGET_INFO>;

    // A new patient's one target: blood glucose 140 / 70 / 50 mg/dL.
    static VELMETAPATIENTLib::_S_TARGET_INFO GetDefaultTarget();

    // A copy of the targets in ascending parameter order from the task
    // allocator (the caller frees it); null and 0 when there are none.
    HRESULT GetAllTargets(VELMETAPATIENTLib::_S_TARGET_INFO** ppTargets, std::int16_t* pNumTargets) const;
    // Fills the levels of the target of the record's eMeasParam;
    // E_MPT_RECORD_NOT_FOUND (record untouched) when there is none.
    HRESULT GetTarget(VELMETAPATIENTLib::_S_TARGET_INFO* pTargetInfo) const;
    // Validates, then adds the target or replaces its levels.
    HRESULT PutTarget(const VELMETAPATIENTLib::_S_TARGET_INFO* pTargetInfo);
    // Validates all, then the given targets replace every held one; of a
    // parameter given twice the first record counts. On failure nothing changes.
    HRESULT PutTargets(const VELMETAPATIENTLib::_S_TARGET_INFO* pTargets, std::int16_t nNumTargets);
    // Checks record by record; the first record that fails ends the scan
    // (later entries of pValid stay as they were).
    HRESULT ValidateTargets(const VELMETAPATIENTLib::_S_TARGET_INFO* pTargets,
                            VELMETAPATIENTLib::_S_TARGET_INFO_VALIDATION* pValid, std::int16_t nNumTargets) const;
    // The fixed criteria of blood glucose, ketones, HbA1c or carbohydrates.
    HRESULT GetValidationCriteria(VELMETAPATIENTLib::_E_MEAS_PARAM eMeasCategory,
                                  VELMETAPATIENTLib::_S_TARGET_INFO_CRITERIA* pValidCrit) const;

    // The patient's stored targets, or the default for 0. A patient without
    // rows gives E_MPT_RECORD_NOT_FOUND; on any failure the targets stay as
    // they were.
    HRESULT Load(std::uint32_t patientId);
    // Replaces the patient's rows with the held targets; the caller runs the
    // transaction. Without targets nothing is written (E_MPT_INVALID_ARG),
    // since a patient without rows could not be opened again.
    HRESULT Save(std::uint32_t patientId);

private:
    Targets targets_;
};

} // namespace MetaPatient
