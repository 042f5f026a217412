#pragma once
// Window handles: 32-bit numbers for widgets. The table holds widgets weakly:
// once a widget is destroyed its number stands for nothing (lookups give null,
// never a dangling widget), and no number is handed out again while the
// widget it stood for lives. UI thread only.
#include "platform/ui/UiTypes.h"

class QWidget;

namespace platform::ui {

// The widget's handle, given on first request and kept for its life; 0 for null.
HWND WindowHandle(QWidget* widget);
// The live widget a handle stands for; null for 0, a destroyed widget's
// handle or a number never handed out.
QWidget* WindowFromHandle(HWND window);
inline bool IsWindow(HWND window) { return WindowFromHandle(window) != nullptr; }

} // namespace platform::ui
