#pragma once
// The Brisa family's result texts and dates as the meter gives them, turned
// into the driver API's texts and records.

#include <string>

#include "drivers/api/JxDriverApi.h"
#include "drivers/serial/VelBRS32/BrisaVariant.h"

namespace beacon::brisa {

inline constexpr double kMmolFactor = 1.802;

// One result text (16 characters, 18 with the second flag byte): value,
// hour, minute, day, month, two-digit year, flag byte(s). A text too short
// or with other than digits where digits stand is a conversion error.
MEASUREMENTREC DecodeResult(const std::string& text, const BrisaVariant& variant, bool mmol);

// "20" for a two-digit year of 50 or less, "19" above.
std::string Century(int twoDigitYear);

} // namespace beacon::brisa
