#pragma once
// The kind of a pie; the pie series chooses its slice colours by it.
#include <cstdint>

enum E_PIE_CHART_TYPE : std::int32_t {
    PIE_TIME_BLOCKS = 0,        // readings by meal time block, night first
    PIE_TARGET_RANGE = 1,       // readings by target-range class
    PIE_BEFORE_AFTER_MEALS = 2, // readings by before/after-meal class
    PIE_NO_DATA = 3,            // one grey slice when the grouping holds no reading
};
using _E_PIE_CHART_TYPE = E_PIE_CHART_TYPE;
