/*
 * Wraps commands in WM_COMMAND messages: the id travels in the low 16 bits of wParam, so 0x12345
 * arrives as 0x2345, and a receiver reads it back with CommandOf and records 1 or 0 as the event's
 * result.
 */
#include "platform/ui/CommandMessages.h"

#include "platform/ui/WindowMessages.h"

namespace platform::ui {

bool PostCommand(HWND window, UINT id) { return PostMessage(window, WM_COMMAND, id & 0xFFFF, 0); }

bool SendCommand(HWND window, UINT id) { return SendMessage(window, WM_COMMAND, id & 0xFFFF, 0) != 0; }

std::optional<UINT> CommandOf(const QEvent& event)
{
    if (event.type() != WindowMessageEvent::EventType()) return std::nullopt;
    const auto& message = static_cast<const WindowMessageEvent&>(event);
    if (message.Message() != WM_COMMAND) return std::nullopt;
    return static_cast<UINT>(message.WParam() & 0xFFFF);
}

void SetCommandResult(QEvent& event, bool handled)
{
    if (event.type() == WindowMessageEvent::EventType())
        static_cast<WindowMessageEvent&>(event).SetResult(handled ? 1 : 0);
}

} // namespace platform::ui
