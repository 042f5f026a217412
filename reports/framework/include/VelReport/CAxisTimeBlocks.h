#pragma once
// The meal-time-block axis of the block charts: eight centred block labels,
// night first, matching the time blocks of the chart data.
#include "VelReport/BlockAxisConstants.h"
#include "VelReport/CAxisX.h"

#include <string>

class CAxisTimeBlocks : public CAxisX, public BlockAxisConstants {
public:
    static constexpr bool AUTO_SCALE = false;
    static constexpr bool CENTERED = true;
    static constexpr bool SHIFT_LABELS = true;
    static const std::string AXIS_TITLE;

    using CAxisX::Initialize;
    void Initialize(bool shiftLabels);
};
