#pragma once
// A coloured band across the plot between two values of an axis (a target range).
#include "platform/chart/ChartAxis.h"
#include "platform/gdi/GdiTypes.h"

namespace platform::chart {

struct Stripe {
    AxisIndex axis = AxisIndex::Y; // Y: a horizontal band; X: a vertical one
    double from = 0.0;
    double to = 0.0;
    COLORREF color = platform::gdi::RGB(0, 0, 0);
};

} // namespace platform::chart
