/*
 * Carries over to an action only what has been set on the update object; values left unset keep
 * the action's present state.
 */
#include "platform/ui/CCmdUI.h"

#include <QAction>
#include <QMenu>

namespace platform::ui {

void CCmdUI::ApplyTo(QAction& action) const
{
    if (enabled_) action.setEnabled(*enabled_);
    if (checked_) {
        action.setCheckable(true);
        action.setChecked(*checked_ != 0);
    }
    if (text_) action.setText(*text_);
    if (default_) {
        for (QObject* owner : action.associatedObjects()) {
            auto* menu = qobject_cast<QMenu*>(owner);
            if (!menu) continue;
            // The default item belongs to the menu, so it is cleared only where this action holds
            // it.
            if (*default_)
                menu->setDefaultAction(&action);
            else if (menu->defaultAction() == &action)
                menu->setDefaultAction(nullptr);
        }
    }
}

} // namespace platform::ui
