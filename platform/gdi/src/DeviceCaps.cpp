/*
 * Answers capability queries by index from a DeviceCaps value and builds that value for the
 * screen. An injected value replaces the measured one as a whole; without it, the primary screen
 * is asked again at each call, so later changes of geometry or density show up. The mutex guards
 * the injected value alone.
 */
#include "platform/gdi/DeviceCaps.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <mutex>

namespace platform::gdi {

namespace {

std::mutex g_mutex;
std::optional<DeviceCaps> g_injected;

// For example, 1920 pixels at 96 per inch give 1920 * 25.4 / 96 = 508 mm. A density of zero or
// less gives 0 instead of a division by zero.
int MillimetresOf(int pixels, int perInch)
{
    return perInch > 0 ? static_cast<int>(std::lround(pixels * 25.4 / perInch)) : 0;
}

} // namespace

int DeviceCaps::Value(int index) const
{
    switch (index) {
    case TECHNOLOGY: return technology;
    // A stored size of zero means unset, and the size is then derived from resolution and density.
    case HORZSIZE: return horzSizeMm ? horzSizeMm : MillimetresOf(horzRes, logPixelsX);
    case VERTSIZE: return vertSizeMm ? vertSizeMm : MillimetresOf(vertRes, logPixelsY);
    case HORZRES: return horzRes;
    case VERTRES: return vertRes;
    case BITSPIXEL: return bitsPixel;
    case PLANES: return 1;
    // Depth 1 gives 2 and depth 8 gives 256; anything deeper reports -1.
    case NUMCOLORS: return bitsPixel > 8 ? -1 : 1 << bitsPixel;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT;
    case LOGPIXELSX: return logPixelsX;
    case LOGPIXELSY: return logPixelsY;
    case SIZEPALETTE: return 0;
    case PHYSICALWIDTH: return physicalWidth ? physicalWidth : horzRes;
    case PHYSICALHEIGHT: return physicalHeight ? physicalHeight : vertRes;
    case PHYSICALOFFSETX: return physicalOffsetX;
    case PHYSICALOFFSETY: return physicalOffsetY;
    default: return 0;
    }
}

DeviceCaps ScreenDeviceCaps()
{
    {
        std::lock_guard lock(g_mutex);
        if (g_injected) return *g_injected;
    }
    DeviceCaps caps;
    // The cast fails without an application and also for a console-only one; the struct's defaults
    // are then returned.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect geometry = screen->geometry();
            caps.horzRes = geometry.width();
            caps.vertRes = geometry.height();
            caps.logPixelsX = static_cast<int>(std::lround(screen->logicalDotsPerInchX()));
            caps.logPixelsY = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
            // A 16-bit screen is reported as 24, and an unknown depth as 32.
            caps.bitsPixel = screen->depth() > 0 ? std::max(24, screen->depth()) : 32;
        }
    }
    return caps;
}

void SetScreenDeviceCaps(std::optional<DeviceCaps> caps)
{
    std::lock_guard lock(g_mutex);
    g_injected = caps;
}

} // namespace platform::gdi
