#pragma once
// The text caret: one per process, owned by one window, as text editing
// needs it (created on focus, destroyed when the focus leaves). It starts
// hidden; each HideCaret needs one ShowCaret before it shows again. Calls
// naming another window than the owner fail and change nothing; 0 names the
// owner. A destroyed owner takes its caret with it. UI thread only.
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/UiTypes.h"

namespace platform::ui {

// Replaces any caret with a solid one of the size (client pixels) in the
// window; width 0 takes the system's border width. False for a window that
// is not live or a negative size.
bool CreateCaret(HWND window, int width, int height);
bool DestroyCaret();
bool ShowCaret(HWND window);
bool HideCaret(HWND window);
// Client coordinates of the owner.
bool SetCaretPos(int x, int y);
bool GetCaretPos(gdi::POINT* position);

// The owner, 0 when there is no caret.
HWND CaretOwner();
bool IsCaretVisible();

} // namespace platform::ui
