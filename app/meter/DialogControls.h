#pragma once
// What the meter dialogs do with the control library's controls they host:
// make one through the program's control sites, set and read its caption,
// enable it and hear its clicks. GUI thread only.
#include "app/shell/frame/CDlgAppBase.h"
#include "platform/com/Guid.h"
#include "platform/ui/ControlSite.h"

#include <QSize>

#include <functional>
#include <string>

namespace meter_dialogs {

// A control of class `clsid` with control id `id` (also its object name)
// inside `dialog`; null, with a line in the error log, when it cannot be made.
platform::ui::ControlSite* Host(CDlgAppBase& dialog, int id, const CLSID& clsid, QSize size);
// The hosted control with `id` inside `dialog`, or null.
platform::ui::ControlSite* Find(const QWidget& dialog, int id);

void SetCaption(platform::ui::ControlSite* control, const std::string& text);
std::string Caption(platform::ui::ControlSite* control);
// The width in pixels `text` takes in the control, its access-key marks left
// out: the wider of its window's font and the font the control draws with.
int CaptionWidth(platform::ui::ControlSite* control, const std::string& text);
// The text of a masked edit (PelMEdit).
void SetText(platform::ui::ControlSite* control, const std::string& text);
std::string Text(platform::ui::ControlSite* control);
void Enable(platform::ui::ControlSite* control, bool enabled);
bool IsEnabled(platform::ui::ControlSite* control);
void OnClick(platform::ui::ControlSite* control, std::function<void()> handler);

// A push button captioned with the dialog's text for its id, clicking `handler`.
platform::ui::ControlSite* Button(CDlgAppBase& dialog, int id, std::function<void()> handler);
// A text control (PelText) showing `text`, on the dialog's background.
platform::ui::ControlSite* Label(CDlgAppBase& dialog, int id, const std::string& text, QSize size);

// The parent of the operations' first dialogs: the modal window the user
// works in when one is open, else the main frame of the context; null
// without either.
QWidget* MainFrame(const S_APP_CONTEXT* context);

// String `id` of the program's satellite, at most 100 characters; empty when missing.
std::string ProgramString(const S_APP_CONTEXT* context, std::uint32_t id);

} // namespace meter_dialogs
