#pragma once
// A patient's name as the program shows it in titles and details: string
// 61259 with first and last name, or 61260 with first name, middle initial
// and last name when there is a middle initial (message-style inserts).
#include "VelMetaPatient/ProfileInterfaces.h"
#include "platform/locale/SatelliteBundle.h"

#include <cstdint>
#include <string>

namespace patient_dialogs {

inline constexpr std::uint32_t IDS_PATIENT_NAME = 61259;
inline constexpr std::uint32_t IDS_PATIENT_NAME_WITH_INITIAL = 61260;

// The name of `record` from the patterns of `bundle` (empty patterns give an empty name).
std::string PatientNameText(const platform::locale::SatelliteBundle* bundle,
                            const VELMETAPATIENTLib::_S_PATIENT_INFO& record);

} // namespace patient_dialogs
