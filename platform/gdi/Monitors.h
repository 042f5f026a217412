#pragma once
// The desktop's monitors as rectangles in desktop pixels (right and bottom
// exclusive), the primary first. By default the screens' own places; the
// primary takes the size ScreenDeviceCaps() gives, so tests that inject the
// screen's capabilities move the primary monitor with it. Tests may inject
// the whole list.
#include "platform/gdi/GdiTypes.h"

#include <optional>
#include <vector>

namespace platform::gdi {

// The monitors: the injected ones, else the screens' (the primary alone at
// the screen capabilities' size when there is no screen).
std::vector<RECT> MonitorRects();
// Replaces the monitors for this process (nothing restores them).
void SetMonitorRects(std::optional<std::vector<RECT>> monitors);

// The area of a monitor (the monitor less `bottomMargin` pixels at its
// bottom) that a window at `window` belongs on: the first it reaches into,
// else the nearest. Nothing when there is no monitor.
struct MonitorArea {
    RECT area;
    bool reached; // the window reaches into the area
};
std::optional<MonitorArea> MonitorAreaFor(const RECT& window, int bottomMargin = 0);

} // namespace platform::gdi
