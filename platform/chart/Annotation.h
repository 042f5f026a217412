#pragma once
// A text a chart shows over its plot (the no-data label): centred either on a
// point of chart values or in a box placed in pixels from the chart's
// top-left corner. Pixel sizes are screen pixels and grow with the device's
// resolution.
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
    platform::gdi::POINT topLeft; // otherwise: the box's corner in pixels
};

} // namespace platform::chart
