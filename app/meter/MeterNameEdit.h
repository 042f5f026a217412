#pragma once
// The meter name edit that the add-meter and edit-name dialogs share: a
// masked edit taking at most 40 characters of any kind, and the check that
// refuses an empty or blank name. GUI thread only.
#include "app/shell/frame/CDlgAppBase.h"
#include "platform/ui/ControlSite.h"

#include <QSize>

#include <string>

namespace meter_dialogs {

// The name edit with control id `id` inside `dialog`; null, with a line in
// the error log, when it cannot be made.
platform::ui::ControlSite* HostMeterNameEdit(CDlgAppBase& dialog, int id, QSize size);

// True when `text` is empty or only blanks: the user is told the meter name
// is required and the focus goes back to `edit`.
bool RefuseBlankMeterName(CDlgAppBase& dialog, platform::ui::ControlSite* edit, const std::string& text);

} // namespace meter_dialogs
