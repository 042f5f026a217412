#pragma once
// The mouse cursor's position in screen coordinates, and the conversions
// between a window's client coordinates and the screen's.
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/UiTypes.h"

namespace platform::ui {

bool GetCursorPos(gdi::POINT* position);
bool SetCursorPos(int x, int y);

// The shapes windows show the mouse pointer in.
enum class CursorShape { Arrow, IBeam };
// Shows `shape` over the window; answers the shape it showed before (Arrow
// for a window that is not live, which changes nothing).
CursorShape SetWindowCursor(HWND window, CursorShape shape);
CursorShape GetWindowCursor(HWND window);

// False (and the point unchanged) for a window that is not live.
bool ScreenToClient(HWND window, gdi::POINT* point);
bool ClientToScreen(HWND window, gdi::POINT* point);

} // namespace platform::ui
