#pragma once
// The font of a chart's texts, given in points so that the same chart keeps
// its proportions on screen and on a printed page.
#include "platform/gdi/GdiObjects.h"

#include <cstdint>
#include <string>

namespace platform::chart {

struct ChartFont {
    std::string face = "Arial";
    std::uint8_t charSet = 0;
    double points = 8.0;
    int weight = 400;
};

// The font's description for a device with `dpi` pixels per inch vertically.
platform::gdi::LOGFONT LogFontFor(const ChartFont& font, int dpi);

} // namespace platform::chart
