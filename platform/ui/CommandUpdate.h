#pragma once
// The update pass: before a menu opens and after each command, every item
// that stands for a command (its command id set with SetCommandId) asks the
// route for its state. An item whose command has no update handler is
// enabled exactly when some target of the route handles the command. UI
// thread only.
#include "platform/ui/UiTypes.h"

#include <QList>

class QAction;

namespace platform::ui {

class CCmdTarget;
class CCmdUI;

// Fills `ui` from the route: its update handler, else enabled by whether a
// command handler exists.
void UpdateCommand(CCmdTarget& route, CCmdUI& ui);
// Updates the command items among `actions`, and those of their submenus.
void UpdateCommandItems(CCmdTarget& route, const QList<QAction*>& actions);

} // namespace platform::ui
