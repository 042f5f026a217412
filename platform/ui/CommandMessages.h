#pragma once
// Commands as window messages: WM_COMMAND carries the command id in the low
// word of wParam. A window that handles commands offers them to its route in
// its event(). UI thread only.
#include "platform/ui/UiTypes.h"

#include <optional>

class QEvent;

namespace platform::ui {

inline constexpr UINT WM_COMMAND = 0x0111;

// Queues the command for the window; false when the window is not live.
bool PostCommand(HWND window, UINT id);
// Delivers the command now; true when a handler of the window's route ran.
bool SendCommand(HWND window, UINT id);

// The command id when the event is a WM_COMMAND message, else nothing.
std::optional<UINT> CommandOf(const QEvent& event);
// Answers a WM_COMMAND event: handled (1) or not (0).
void SetCommandResult(QEvent& event, bool handled);

} // namespace platform::ui
