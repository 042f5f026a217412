#pragma once
// Display names of the offered date ranges, shared by the selection and the
// date-range groups.
#include "VelOrviaData/VelOrviaDataTypes.h"

#include <optional>
#include <string>

namespace VelReport {

// The satellite name of range 1 .. 7 (strings 109 .. 115), at most 99
// characters; none for any other value. A string missing from the satellite
// gives an empty name.
std::optional<std::string> DateRangeName(VELORVIADATALib::_E_DATE_RANGE range);

} // namespace VelReport
