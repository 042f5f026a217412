#pragma once
// How one series is drawn: its gallery, colours, marker and line width.
// Sizes are in screen pixels and grow with the device's resolution.
#include "platform/gdi/GdiTypes.h"

namespace platform::chart {

// The numbers are those the chart's callers pass.
enum class Gallery { Lines = 1, Bars = 2, Markers = 4, Pie = 5 };

// Plain is a filled square; the HI and LO symbols of readings beyond a
// meter's range are still to come and draw as plain until then.
enum class MarkerShape { None = 0, Plain = 1, Hi = -217, Lo = -218 };

struct SeriesStyle {
    Gallery gallery = Gallery::Lines;
    COLORREF color = platform::gdi::RGB(0, 0, 0);
    MarkerShape marker = MarkerShape::None;
    int markerSize = 2; // half the marker's side
    int lineWidth = 1;
    bool border = false;
    COLORREF borderColor = platform::gdi::RGB(0, 0, 0);
};

} // namespace platform::chart
