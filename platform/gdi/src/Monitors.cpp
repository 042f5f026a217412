#include "platform/gdi/Monitors.h"

#include "platform/gdi/DeviceCaps.h"

#include <QGuiApplication>
#include <QScreen>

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

} // namespace platform::gdi
