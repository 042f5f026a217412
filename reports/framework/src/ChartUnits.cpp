/*
 * Gathers the display units of a blood-glucose chart into one record and derives the value scale
 * and the tooltip text from it. ReadChartUnits has to run first, since BgScaleOf and BgTooltip
 * work from the record it fills.
 */
#include "ChartUnits.h"

#include "VelReport/VelReport.h"
#include "VelUtilities/CPrintfFormat.h"

#include <algorithm>

using namespace VELORVIADATALib;

namespace VelReport {

namespace {

// The value limits of blood-glucose charts by display unit.
constexpr double kMgBgMin = 0;
constexpr double kMgBgMax = 600;
constexpr double kMmolBgMin = 0;
constexpr double kMmolBgMax = 35;

} // namespace

S_UNIT_PARAMS ReadChartUnits(CBgCommon& bg, CCarbCommon& carb, const std::string* insulinAbbrevs)
{
    bg.Initialize();
    carb.Initialize();
    S_UNIT_PARAMS units;
    // With a null pointer the abbreviations stay as the new record has them. Otherwise
    // INSULIN_TOTAL_INS strings are read, so the array must hold at least that many.
    if (insulinAbbrevs) std::copy_n(insulinAbbrevs, INSULIN_TOTAL_INS, units.strInsulinAbbrev);
    units.strCarbUnits = carb.GetCarbUnitAbbr().get();
    units.strBgUnits = bg.GetBgAxisUnitsOfMeasure().get();
    units.strBgAxisTitle = bg.GetBgAxisTitle().get();
    const _S_MEAS_DISPLAY_PARAM display = bg.GetBgDisplayParameters();
    units.eUnit = display.eUnit;
    units.nBgPrecision = display.nPrecision;
    units.nCarbPrecision = carb.GetCarbDisplayParameters().nPrecision;
    return units;
}

BgScale BgScaleOf(const S_UNIT_PARAMS& units)
{
    if (units.eUnit == UNIT_MMOL) return {kMmolBgMin, kMmolBgMax};
    return {kMgBgMin, kMgBgMax};
}

std::string BgTooltip(CBgCommon& bg, const S_UNIT_PARAMS& units, double value, short extraDecimals)
{
    // The sum is computed as an int, hence the cast: a precision of 1 with one extra decimal asks
    // for 2.
    const std::string number =
        bg.GetNumberAsDisplayText(value, static_cast<std::int16_t>(units.nBgPrecision + extraDecimals)).get();
    return CPrintfFormat::Format(LoadString(161), {number, units.strBgUnits});
}

} // namespace VelReport
