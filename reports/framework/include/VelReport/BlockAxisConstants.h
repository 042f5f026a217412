#pragma once
// The settings the block and pie label axes share: from 0 in whole steps,
// a major grid, outside major ticks and no minor ones.
#include "platform/chart/ChartAxis.h"

struct BlockAxisConstants {
    static constexpr double MIN = 0.0;
    static constexpr double MAJOR_STEP = 1.0;
    static constexpr double MINOR_STEP = 1.0;
    static constexpr bool MAJOR_GRID = true;
    static constexpr bool MINOR_GRID = false;
    static constexpr auto MAJOR_TICK = platform::chart::TickStyle::Outside;
    static constexpr auto MINOR_TICK = platform::chart::TickStyle::None;
};
