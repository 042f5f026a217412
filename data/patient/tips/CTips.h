#pragma once
// The ten tips the patient's meter shows, by tip message ID in the meter's
// order, and whether tips are shown (ITips). The tip texts belong to the
// system data store; the IDs are not looked up there. The enabled flag is
// the TipMsgsEnabled of the patient's meter options, held once by them and
// shared here, so that both interfaces see and save the same value.
#include <cstdint>
#include <vector>

#include "CPatientArea.h"
#include "CMeterOptions.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/HResult.h"

namespace MetaPatient {

class CTips : public CPatientArea {
public:
    static constexpr std::int16_t c_tipCount = 10;

    // `options` holds the enabled flag and must outlive this object.
    explicit CTips(CMeterOptions& options) : options_(options) {}

    // A new patient's tips: 12, 11, 5, 6, 2, 3, 13, 1, 10, 9.
    static std::vector<std::uint32_t> GetDefaultTips();

    HRESULT GetTipMsgsStatus(std::int32_t* pbsEnabled) const;
    // A copy of the IDs in order from the task allocator (the caller frees
    // it); null and 0 when there are none.
    HRESULT GetTips(std::uint32_t** ppTipMsgIDs, std::int16_t* pNumTips) const;
    HRESULT PutTipMsgsStatus(std::int32_t bEnabled);
    // Exactly ten distinct IDs replace the list (E_MPT_INVALID_ARG for
    // another count, E_MPT_INVALID_DATA for a repeated ID); on failure the
    // list stays as it was.
    HRESULT PutTips(const std::uint32_t* pTipMsgIDs, std::int16_t nNumTips);

    // The patient's stored tips and flag, or the defaults for 0. A patient
    // without a METER_OPTIONS row gives E_MPT_RECORD_NOT_FOUND; on any
    // failure the tips and the flag stay as they were.
    HRESULT Load(std::uint32_t patientId);
    // Replaces the patient's tip rows and sets the TipMsgsEnabled of the
    // patient's METER_OPTIONS row (adding a row with the default options when
    // there is none); the caller runs the transaction.
    HRESULT Save(std::uint32_t patientId);

private:
    std::vector<std::uint32_t> tips_;
    CMeterOptions& options_;
};

} // namespace MetaPatient
