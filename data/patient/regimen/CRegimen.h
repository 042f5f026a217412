#pragma once
// The patient's regimen (IRegimen): for each of the eight time blocks the
// usual insulin doses, carbohydrates, exercise and events of a diary entry in
// that block. Checked before it is taken, loaded when the patient is opened
// and written back (all eight rows anew) by the patient's save inside its
// transaction. Meter set-up, the exchange file and the patient profile read it.
#include <array>
#include <cstdint>

#include "CPatientArea.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/HResult.h"

namespace MetaPatient {

class CRegimen : public CPatientArea {
public:
    static constexpr std::int16_t c_entryCount = 8;
    using Entries = std::array<VELMETAPATIENTLib::_S_REGIMEN, c_entryCount>;

    // A new patient's regimen: one all-zero entry for each default time
    // block, in the default blocks' order.
    static Entries GetDefaultRegimen();

    // A copy of the entries from the task allocator (the caller frees it);
    // null and 0 before the first load and after a failed one.
    HRESULT GetAllRegimenDefaults(VELMETAPATIENTLib::_S_REGIMEN** ppRegimen, std::int16_t* pNumReg) const;
    // Exactly eight entries, validated, then taken in order; on failure
    // nothing changes.
    HRESULT PutAllRegimenDefaults(const VELMETAPATIENTLib::_S_REGIMEN* pRegimen, std::int16_t nNumReg);
    // One to eight entries, checked field by field; the first entry with a
    // failing field ends the scan (later entries of pValid stay as they were).
    HRESULT ValidateRegimen(const VELMETAPATIENTLib::_S_REGIMEN* pRegimen,
                            VELMETAPATIENTLib::_S_REGIMEN_VALIDATION* pValid, std::int16_t nNumReg) const;
    HRESULT GetValidationCriteria(VELMETAPATIENTLib::_S_REGIMEN_CRITERIA* pValidCrit) const;

    // The patient's stored entries in the order they were written, or the
    // defaults for 0. Rows past the eighth are not read. With fewer than
    // eight rows, the entries they do not reach are all-zero entries for the
    // default time blocks that no row read names, in the default order, so
    // the regimen always covers eight blocks. On failure there are no entries.
    HRESULT Load(std::uint32_t patientId);
    // Replaces the patient's rows with the eight entries; the caller runs the
    // transaction. Without entries (a failed load) nothing is deleted or
    // written and the answer is E_MPT_INVALID_ARG.
    HRESULT Save(std::uint32_t patientId);

private:
    Entries entries_{};
    std::int16_t count_ = 0; // 8 once loaded
};

} // namespace MetaPatient
