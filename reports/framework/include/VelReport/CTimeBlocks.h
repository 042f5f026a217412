#pragma once
// Meal time blocks as the charts show them: their display order, their
// before/after-meal groups, names and pie-slice labels.
#include "VelOrviaData/VelOrviaDataTypes.h"
#include "VelUtilities/CStrBeforeAfter.h"

#include <string>

class CTimeBlocks {
public:
    struct S_TIME_BLOCK_DISPLAY {
        int position;
        VELORVIADATALib::_E_TIME_BLOCK block;
    };
    static constexpr int NUM_TIME_BLOCKS = 8;
    // The order of the time blocks on charts: night first.
    static const S_TIME_BLOCK_DISPLAY c_timeBlockDisplay[NUM_TIME_BLOCKS];

    // BA_BEFORE_MEALS for the blocks before meals, BA_AFTER_MEALS after
    // them, BA_EVENING, BA_NIGHT; BA_NONE for TMBLK_NONE and any other value.
    static _E_BEFOREANDAFTER BeforeAndAfterMeals(VELORVIADATALib::_E_TIME_BLOCK block);
    // TMBLK_NONE .. TMBLK_NIGHT.
    static bool IsValid(VELORVIADATALib::_E_TIME_BLOCK block);
    // BA_NIGHT .. BA_EVENING.
    static bool IsValidBeforeAndAfter(_E_BEFOREANDAFTER group);

    // Texts of the common text helpers; empty for a value without one.
    static std::string Name(VELORVIADATALib::_E_TIME_BLOCK block);
    static std::string LabelName(VELORVIADATALib::_E_TIME_BLOCK block);
    static std::string NameBeforeAndAfter(_E_BEFOREANDAFTER group);

    // Pie-slice labels for `count` of `total` readings: the name, the share in
    // percent (with the user's decimal separator) and the count; empty for a
    // count of 0 or less.
    static std::string TimeBlockPieLabel(VELORVIADATALib::_E_TIME_BLOCK block, int count, int total);
    static std::string BeforeAfterPieLabel(_E_BEFOREANDAFTER group, int count, int total);
};
