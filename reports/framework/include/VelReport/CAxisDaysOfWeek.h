#pragma once
// The weekday axis of the average-week charts: seven centred day names,
// Monday first, matching the day blocks of the chart data.
#include "VelReport/BlockAxisConstants.h"
#include "VelReport/CAxisX.h"

#include <string>

class CAxisDaysOfWeek : public CAxisX, public BlockAxisConstants {
public:
    static constexpr bool AUTO_SCALE = false;
    static constexpr double MAX = 7.0;
    static constexpr bool CENTERED = true;
    static constexpr bool SHIFT_LABELS = true;
    static const std::string AXIS_TITLE_NONE;

    using CAxisX::Initialize;
    void Initialize(bool shiftLabels);
};
