#pragma once
// The insulins a patient names (IPatientInsulins): four slots by position,
// each an insulin type from the system's catalogue and the patient's own
// abbreviation, with the uses-insulin flag. The diary, the regimen and the
// meter set-up refer to them by position. Loaded when the patient is opened
// and written back (one row anew) by the patient's save inside its transaction.
#include <array>
#include <cstdint>
#include <string>

#include "CPatientArea.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/HResult.h"

namespace MetaPatient {

class CPatientInsulins : public CPatientArea {
public:
    static constexpr std::int16_t c_slotCount = 4;
    // The slots GetInsulinsInfo hands out: the first three.
    static constexpr std::int16_t c_shownCount = 3;

    // The flag and the first three slots in one block from the task
    // allocator, each abbreviation a new string (the caller frees both).
    HRESULT GetInsulinsInfo(std::int32_t* pbUsesInsulin, VELMETAPATIENTLib::_S_PATIENT_INSULIN** ppInsulinInfo,
                            std::int16_t* pNumIns) const;
    // Validates the records against the plain set, then rewrites all four
    // slots: slot k takes the k-th record, the slots past nNumIns are
    // emptied. On failure nothing changes.
    HRESULT PutInsulinsInfo(std::int32_t bUsesInsulin, const VELMETAPATIENTLib::_S_PATIENT_INSULIN* pInsulinInfo,
                            std::int16_t nNumIns);
    // Record by record; the first failing one ends the scan (entries after
    // it stay DATA_VALID). The UI set requires an abbreviation for a set type.
    HRESULT ValidateInsulinsInfo(const VELMETAPATIENTLib::_S_PATIENT_INSULIN* pInsulinInfo,
                                 VELMETAPATIENTLib::_S_PATIENT_INSULIN_VALIDATION* pValid, std::int16_t nNumIns) const;
    HRESULT ValidateInsulinsUIInfo(const VELMETAPATIENTLib::_S_PATIENT_INSULIN* pInsulinInfo,
                                   VELMETAPATIENTLib::_S_PATIENT_INSULIN_VALIDATION* pValid,
                                   std::int16_t nNumIns) const;
    // The user-interface set.
    HRESULT GetValidationCriteria(VELMETAPATIENTLib::_S_PATIENT_INSULIN_CRITERIA* pValidCrit) const;

    // S_OK when the Tessera meter takes each of the first three insulins,
    // S_FALSE when it refuses one; the catalogue's own failure otherwise.
    HRESULT ValidateTesseraMeterInsulins() const;
    // The same check against a given catalogue.
    HRESULT ValidateTesseraMeterInsulins(VELORVIADATALib::IInsulins* catalogue) const;

    // The patient's stored insulins; ID 0, or a patient without a row, gives
    // empty slots and the flag clear. On failure nothing changes.
    HRESULT Load(std::uint32_t patientId);
    // Replaces the patient's row; the caller runs the transaction.
    HRESULT Save(std::uint32_t patientId);

    // One slot: type and abbreviation (UTF-8); an empty slot has
    // INSULIN_NONE and no abbreviation.
    struct Slot {
        VELORVIADATALib::_E_INSULIN insulin = VELORVIADATALib::INSULIN_NONE;
        std::string abbr;
    };
    using Slots = std::array<Slot, c_slotCount>;

private:
    HRESULT Validate(const VELMETAPATIENTLib::_S_PATIENT_INSULIN* pInsulinInfo,
                     VELMETAPATIENTLib::_S_PATIENT_INSULIN_VALIDATION* pValid, std::int16_t nNumIns,
                     bool forUserInterface) const;

    std::int32_t usesInsulin_ = 0;
    Slots slots_{};
};

} // namespace MetaPatient
