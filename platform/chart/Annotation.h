#pragma once
// A text a chart shows over its plot (the no-data label): centred on a point
// of chart values, centred in the rectangle the chart is painted into, or in
// a box placed in pixels from the chart's top-left corner. Pixel sizes are
// screen pixels and grow with the device's resolution.
#include "platform/chart/ChartFont.h"
#include "platform/gdi/GdiTypes.h"

#include <string>

namespace platform::chart {

struct Annotation {
    std::string text;
    ChartFont font;
    platform::gdi::SIZE size; // the text's box; an empty size fits the text
    bool atValues = false;
    double x = 0.0; // with atValues: the box's centre in axis values
    double y = 0.0;
    bool centred = false; // else: centred in the painted rectangle, on screen and paper alike
    platform::gdi::POINT topLeft; // otherwise: the box's corner in pixels
};

} // namespace platform::chart
