#pragma once
// A line across the plot at one value of an axis (a target limit, a midnight).
#include "platform/chart/ChartAxis.h"
#include "platform/gdi/GdiTypes.h"

namespace platform::chart {

struct ConstantLine {
    AxisIndex axis = AxisIndex::Y; // Y: a horizontal line at a Y value; X: a vertical one
    double value = 0.0;
    int widthScreenPixels = 1;
    bool dotted = false;
    COLORREF color = platform::gdi::RGB(0, 0, 0);
};

} // namespace platform::chart
