#pragma once
// Names of the exchange file's streams. The root holds "Coding" and "Units"
// and one storage per patient named by its number ("1", "2", ...); each
// patient storage holds the streams below. The container compares names
// without regard to case.
namespace VelKjfFormat {

inline constexpr const char* kStreamCoding = "Coding";
inline constexpr const char* kStreamUnits = "Units";

inline constexpr const char* kStreamPatient = "Patient";
inline constexpr const char* kStreamLogbook = "Logbook";
inline constexpr const char* kStreamMeasurement = "Measurement";
inline constexpr const char* kStreamTherapy = "Therapy";
inline constexpr const char* kStreamTherapyPlan = "Therapyplan";
inline constexpr const char* kStreamNote = "Note";
inline constexpr const char* kStreamVisits = "Visits";
inline constexpr const char* kStreamBasalRate = "Basalrate";
inline constexpr const char* kStreamEducation = "Education";
inline constexpr const char* kStreamMedication = "Medication";
inline constexpr const char* kStreamComplication = "Complication";
inline constexpr const char* kStreamQualityOfLife = "Quality of Life";

} // namespace VelKjfFormat
