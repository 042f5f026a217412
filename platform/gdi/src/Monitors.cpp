#include "platform/gdi/Monitors.h"

#include "platform/gdi/DeviceCaps.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <mutex>

namespace platform::gdi {

namespace {

std::mutex g_mutex;
std::optional<std::vector<RECT>> g_injected;

RECT RectOf(const QRect& r) { return RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

} // namespace

std::vector<RECT> MonitorRects()
{
    {
        std::lock_guard lock(g_mutex);
        if (g_injected) return *g_injected;
    }
    const DeviceCaps caps = ScreenDeviceCaps();
    std::vector<RECT> monitors;
    const QScreen* primary = nullptr;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) primary = QGuiApplication::primaryScreen();
    const QPoint origin = primary ? primary->geometry().topLeft() : QPoint(0, 0);
    monitors.push_back(RECT{origin.x(), origin.y(), origin.x() + caps.horzRes, origin.y() + caps.vertRes});
    if (primary)
        for (const QScreen* screen : QGuiApplication::screens())
            if (screen != primary) monitors.push_back(RectOf(screen->geometry()));
    return monitors;
}

void SetMonitorRects(std::optional<std::vector<RECT>> monitors)
{
    std::lock_guard lock(g_mutex);
    g_injected = std::move(monitors);
}

std::optional<MonitorArea> MonitorAreaFor(const RECT& window, int bottomMargin)
{
    std::optional<MonitorArea> nearest;
    double nearestDistance = 0;
    for (const RECT& monitor : MonitorRects()) {
        const RECT area{monitor.left, monitor.top, monitor.right, monitor.bottom - bottomMargin};
        // How far the window lies outside the area across and down (0: they overlap that way).
        // In 64 bits: a stored window's edges may be anywhere an int reaches.
        const long long dx = std::max({0LL, 0LL + area.left - window.right, 0LL + window.left - area.right});
        const long long dy = std::max({0LL, 0LL + area.top - window.bottom, 0LL + window.top - area.bottom});
        const bool reached = window.left < area.right && area.left < window.right && window.top < area.bottom &&
                             area.top < window.bottom;
        if (reached) return MonitorArea{area, true};
        // Squared in floating point: the squares of such distances pass 64 bits.
        const double distance = double(dx) * double(dx) + double(dy) * double(dy);
        if (!nearest || distance < nearestDistance) {
            nearest = MonitorArea{area, false};
            nearestDistance = distance;
        }
    }
    return nearest;
}

} // namespace platform::gdi
