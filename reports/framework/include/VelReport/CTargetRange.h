#pragma once
// The four classes of the target-range pie and their names.
#include <cstdint>
#include <string>

class CTargetRange {
public:
    enum E_TARGET_RANGE : std::int32_t {
        ABOVE_TARGET = 0,
        WITHIN_TARGET = 1,
        BELOW_TARGET = 2, // below the target, not below the hypo limit
        BELOW_HYPO = 3,
    };
    static constexpr int NUM_TARGET_RANGES = 4;
    // Satellite string of each class's name, by class.
    static const std::uint32_t c_targetRangeResources[NUM_TARGET_RANGES];

    // ABOVE_TARGET .. BELOW_HYPO.
    static bool IsValid(E_TARGET_RANGE range);
    // The class's name; empty for a value that is not a class.
    static std::string Name(E_TARGET_RANGE range);
    // The pie-slice label of the class for `count` of `total` readings (see
    // CTimeBlocks::TimeBlockPieLabel).
    static std::string TargetRangePieLabel(E_TARGET_RANGE range, int count, int total);
};
