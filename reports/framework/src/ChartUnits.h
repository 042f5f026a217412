#pragma once
// What the blood-glucose charts read from their unit helpers: the display
// units of the chart, the value scale of its unit and the tooltip of a value.
#include "VelReport/CBgCommon.h"
#include "VelReport/CCarbCommon.h"
#include "VelReport/S_UNIT_PARAMS.h"

#include <string>

namespace VelReport {

// Initialises both helpers and reads the units; `insulinAbbrevs` (24 texts
// by insulin) may be null.
S_UNIT_PARAMS ReadChartUnits(CBgCommon& bg, CCarbCommon& carb, const std::string* insulinAbbrevs);

// The blood-glucose scale of a chart: 0 to 35 in mmol/L, else 0 to 600.
struct BgScale {
    double bottom;
    double top;
};
BgScale BgScaleOf(const S_UNIT_PARAMS& units);

// Resource 161 with the value in the display precision plus `extraDecimals`
// and the unit.
std::string BgTooltip(CBgCommon& bg, const S_UNIT_PARAMS& units, double value, short extraDecimals);

} // namespace VelReport
