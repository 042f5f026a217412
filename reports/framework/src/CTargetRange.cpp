/*
 * Turns a target range into its localised name and pie label by looking up a string resource per
 * range.
 */
#include "VelReport/CTargetRange.h"

#include "PieLabel.h"
#include "VelReport/VelReport.h"
#include "VelUtilities/CEnumText.h"

const std::uint32_t CTargetRange::c_targetRangeResources[NUM_TARGET_RANGES] = {149, 150, 151, 152};

bool CTargetRange::IsValid(E_TARGET_RANGE range) { return range >= ABOVE_TARGET && range <= BELOW_HYPO; }

std::string CTargetRange::Name(E_TARGET_RANGE range)
{
    constexpr int kMaxChars = 1023; // read into 1024 characters
    // The validity check has to come before the lookup because the range indexes the table
    // directly; an invalid range gives an empty name.
    return IsValid(range) ? CutToChars(VelReport::LoadString(c_targetRangeResources[range]), kMaxChars) : std::string();
}

std::string CTargetRange::TargetRangePieLabel(E_TARGET_RANGE range, int count, int total)
{
    return VelReport::PieLabel(Name(range), count, total);
}
