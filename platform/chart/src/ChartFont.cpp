/*
 * Turns a chart font into a LOGFONT for a given resolution.
 */
#include "platform/chart/ChartFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::chart {

platform::gdi::LOGFONT LogFontFor(const ChartFont& font, int dpi)
{
    platform::gdi::LOGFONT out;
    // A negative height asks for character height without internal leading; 9 points at 96 dpi
    // give -12. Sizes below one point count as one.
    out.lfHeight = -static_cast<std::int32_t>(std::lround(std::max(font.points, 1.0) * dpi / 72.0));
    out.lfWeight = font.weight;
    out.lfCharSet = font.charSet;
    // Cuts a long name to leave room for the closing zero.
    const std::size_t length = std::min(font.face.size(), sizeof out.lfFaceName - 1);
    std::memcpy(out.lfFaceName, font.face.data(), length);
    out.lfFaceName[length] = '\0';
    return out;
}

} // namespace platform::chart
