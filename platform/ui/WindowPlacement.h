#pragma once
// A window's placement as the registry keeps it: show state, minimised and
// maximised positions and the normal rectangle (the outer geometry in screen
// pixels while the window is neither maximised nor minimised). Stored as the
// classic 44-byte record, field by field, little-endian:
//   0 length (44), 4 flags, 8 show state, 12 minimised x, 16 y,
//   20 maximised x, 24 y, 28 normal left, 32 top, 36 right, 40 bottom.
#include "platform/gdi/GdiTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>

class QMargins;
class QRect;
class QWidget;

namespace platform::ui {

// Show states.
inline constexpr std::uint32_t SW_HIDE = 0;
inline constexpr std::uint32_t SW_SHOWNORMAL = 1;
inline constexpr std::uint32_t SW_SHOWMINIMIZED = 2;
inline constexpr std::uint32_t SW_SHOWMAXIMIZED = 3;
inline constexpr std::uint32_t SW_SHOW = 5;
inline constexpr std::uint32_t SW_RESTORE = 9;

struct WINDOWPLACEMENT {
    static constexpr std::size_t c_bytes = 44;

    std::uint32_t length = c_bytes;
    std::uint32_t flags = 0;
    std::uint32_t showCmd = SW_SHOWNORMAL;
    gdi::POINT ptMinPosition{-1, -1};
    gdi::POINT ptMaxPosition{-1, -1};
    gdi::RECT rcNormalPosition;

    friend bool operator==(const WINDOWPLACEMENT&, const WINDOWPLACEMENT&) = default;
};

using PlacementBytes = std::array<std::uint8_t, WINDOWPLACEMENT::c_bytes>;

PlacementBytes SerializePlacement(const WINDOWPLACEMENT& placement);
// False (nothing changed) unless `size` is exactly 44.
bool ParsePlacement(const std::uint8_t* bytes, std::size_t size, WINDOWPLACEMENT& placement);

// The widget's placement: its show state and, as normal rectangle, `normal`
// (the caller keeps the last normal outer geometry, since Qt reports the
// maximised one while the window is maximised).
WINDOWPLACEMENT GetWindowPlacement(const QWidget& window, const gdi::RECT& normal);
// The widget's outer geometry as a rectangle in screen pixels.
gdi::RECT OuterRect(const QWidget& window);
// `rect` shrunk where it is wider or taller than `area` (a screen) and moved
// until it lies inside it: a stored placement made on a larger screen, or
// after the window was dragged larger than the screen, comes back whole on
// this one.
gdi::RECT FitInside(const gdi::RECT& rect, const gdi::RECT& area);
// Puts the window's outer geometry at `placement`'s normal rectangle and
// shows it in its show state (hidden for SW_HIDE). A window manager frames a
// window only once it is shown, and a frame's margins may change with its
// state: where they change from those the placement was made with, the
// frame is put at that rectangle again with the new ones, once.
void SetWindowPlacement(QWidget& window, const WINDOWPLACEMENT& placement);
// What the window manager's frame adds on each side of the top-level
// window's client area: none until it has framed the window, also while its
// frame is still being made (smaller than the client area). Does not create
// the native window.
QMargins FrameMarginsOf(const QWidget& window);
// The work area of the monitor the window's frame is on (platform/gdi/
// Monitors.h): the monitor less what the desktop keeps for itself (panels),
// where a screen of that place tells it. Empty without monitors.
QRect WorkArea(const QWidget& window);
// Keeps the top-level `window` reachable on a small screen: each time it is
// shown, once its window manager has framed and placed it, a frame that
// reaches past an edge of its screen's work area is moved back in, and one
// larger than the work area lies on its right and bottom edges (a dialog's
// buttons sit at its bottom right; its title bar then lies partly above the
// screen). A window whose frame lies inside stays where it is, and the user
// may move it anywhere afterwards.
void KeepReachable(QWidget& window);
// Where KeepReachable puts an edge: `at` and `size` along one axis of the
// frame, the work area from `first` to `end` (exclusive): inside, or on the
// far edge when larger.
int ReachablePosition(int at, int size, int first, int end);

} // namespace platform::ui
