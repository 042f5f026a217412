#pragma once
// The patient's pump configuration (IPump): whether the pump function is
// enabled, which of the four basal profiles is active, and the four profiles
// of up to twelve segments (start time, flow rate in U/h) each. Loaded when
// the patient is opened, checked before it is taken, and written back by the
// patient's save inside its transaction. Meter set-up exchanges it with
// pump-capable meters.
#include <array>
#include <cstdint>

#include "CPatientArea.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/HResult.h"

namespace MetaPatient {

class CPump : public CPatientArea {
public:
    static constexpr std::int16_t c_profileCount = 4;
    static constexpr std::int16_t c_segmentCount = 12;
    using Profiles = std::array<VELMETAPATIENTLib::_S_BASAL_PROFILE, c_profileCount>;

    // A new patient's profiles: profile n numbered n, date 0, no insulin,
    // twelve segments at 00:00 with flow rate 0.
    static Profiles GetDefaultProfiles();
    // A segment with start 00:00 and flow rate 0 is an unused place of the
    // twelve; a segment starting at 00:00 with a rate is a real one.
    static bool IsEmptySegment(const VELMETAPATIENTLib::_S_BASAL_SEGMNT& segment);

    HRESULT GetActiveProfileNumber(std::int16_t* pnActive) const;
    // The four profiles in number order from the task allocator (the caller
    // frees them), each with its used segments sorted by start time in the
    // first places and its empty ones left out.
    HRESULT GetAllBasalProfiles(VELMETAPATIENTLib::_S_BASAL_PROFILE** ppBasalProfiles,
                                std::int16_t* pNumProfiles) const;
    HRESULT GetPumpStatus(std::int32_t* pbEnabled) const;
    // 1 to 4; anything else is E_MPT_INVALID_ARG and changes nothing.
    HRESULT PutActiveProfileNumber(std::int16_t nActive);
    // One to four profiles, validated, each then replacing the stored profile
    // of its number; on failure nothing changes.
    HRESULT PutBasalProfiles(const VELMETAPATIENTLib::_S_BASAL_PROFILE* pBasalProfiles, std::int16_t nProfiles);
    HRESULT PutPumpStatus(std::int32_t bEnabled);
    // One to four profiles checked in order; the first profile with a failing
    // field ends the scan (later records of pValid stay as they were). Only
    // the profile's first nNumSegments segments are checked.
    HRESULT ValidateBasalProfiles(const VELMETAPATIENTLib::_S_BASAL_PROFILE* pBasalProfiles,
                                  VELMETAPATIENTLib::_S_BASAL_PROFILE_VALIDATION* pValid, std::int16_t nProfiles) const;
    HRESULT GetValidationCriteria(VELMETAPATIENTLib::_S_BASAL_PROFILE_CRITERIA* pValidCrit) const;

    // The defaults, then for a stored patient its profiles (segments in the
    // order written) and its pump row. A failed read keeps the defaults for
    // what was not read, and the area refuses to save until a load succeeds.
    HRESULT Initialize(std::uint32_t patientId);
    // Replaces the patient's profile and segment rows with the four profiles
    // and writes its pump row; the caller runs the transaction. Refused with
    // E_MPT_INVALID_ARG for id 0 or after a failed load (the stored rows stay).
    HRESULT Save(std::uint32_t patientId);

private:
    HRESULT ReadProfiles(std::uint32_t patientId);
    HRESULT ReadSegments(std::uint32_t patientId, VELMETAPATIENTLib::_S_BASAL_PROFILE& profile);
    HRESULT ReadPumpInfo(std::uint32_t patientId);
    HRESULT SaveProfiles(std::uint32_t patientId) const;
    HRESULT SaveSegments(std::uint32_t patientId) const;
    HRESULT SavePumpInfo(std::uint32_t patientId) const;

    std::int32_t enabled_ = 0;
    std::int16_t activeProfile_ = 1;
    Profiles profiles_ = GetDefaultProfiles();
    bool loaded_ = false;
};

} // namespace MetaPatient
