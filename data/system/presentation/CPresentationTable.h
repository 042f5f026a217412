#pragma once
// Constant presentation data: limits, decimals and step of each category in
// a unit and of the other edited items, the default display units of each
// locale, and which units a category may be shown in.
#include <cstdint>
#include <optional>

#include "VelOrviaData/VelOrviaDataTypes.h"

namespace OrviaData {

using namespace VELORVIADATALib;

class CPresentationTable {
public:
    struct Limits {
        double maxLimit;
        double minLimit;
        std::int16_t precision; // decimals
        double increment;       // step
    };

    // Satellite texts shown instead of a blood-glucose value outside a meter's range.
    static constexpr std::uint32_t c_bgBelowRangeTextId = 290;
    static constexpr std::uint32_t c_bgAboveRangeTextId = 289;

    // Limits of a category shown in a unit, when the table has a row for them.
    static std::optional<Limits> MeasLimits(std::int32_t param, std::int32_t unit);
    static std::optional<Limits> ItemLimits(std::int32_t item);
    // The default display unit of a category under a locale; nothing for a
    // locale or category without one.
    static std::optional<_E_UNIT_OF_MEAS> DefaultDisplayUnit(std::uint32_t locale, std::int32_t param);
    // Whether a category may be shown in a unit (custom carbohydrate units included).
    static bool IsDisplayUnitOf(std::int32_t param, std::int32_t unit);
    // The satellite text of a ketone level (the value truncated toward zero), 0 to 5.
    static std::optional<std::uint32_t> KetoneLevelTextId(double value);
};

} // namespace OrviaData
