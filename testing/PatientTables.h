#pragma once
// The tables that hold rows of one patient besides her own row in PATIENT,
// each keyed by her InternalPatientID: her profile (what a new patient's
// save writes) and her readings.
namespace beacon::testing {

inline constexpr const char* kProfileTables[] = {
    "WORKDAYS",
    "PATIENT_INSULINS",
    "PATIENT_EVENTS",
    "PATIENT_PHYSICIAN",
    "PATIENT_METER",
    "TARGETS",
    "TIME_BLOCKS",
    "REGIMEN",
    "PUMP",
    "BASAL_PROFILE",
    "BASAL_PROFILE_SEGMENTS",
    "METER_TIP_MESSAGES",
    "METER_OPTIONS",
    "METER_LANGUAGE",
};

inline constexpr const char* kReadingTables[] = {"DIARY_DATA", "PARAMETER_DATA", "PUMP_DATA"};

} // namespace beacon::testing
