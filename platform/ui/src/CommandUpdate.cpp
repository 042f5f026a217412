/*
 * Brings actions in line with their command handlers: an action's id is sent along the route as an
 * update request, and the state gathered in a CCmdUI is then applied to the action.
 */
#include "platform/ui/CommandUpdate.h"

#include "platform/ui/CCmdTarget.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/OwnerDrawMenu.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace platform::ui {

void UpdateCommand(CCmdTarget& route, CCmdUI& ui)
{
    route.OnCmdMsg(ui.Id(), CN_UPDATE_COMMAND_UI, &ui, nullptr);
    if (!ui.Enabled()) ui.Enable(route.HasCommandHandler(ui.Id()));
}

void UpdateCommandItems(CCmdTarget& route, const QList<QAction*>& actions)
{
    // Handlers may change menus while they run: only items still alive are touched.
    QList<QPointer<QAction>> items(actions.begin(), actions.end());
    for (const QPointer<QAction>& action : items) {
        if (!action) continue;
        // An action that opens a submenu is not updated itself; the items below it are.
        if (QMenu* sub = action->menu()) {
            UpdateCommandItems(route, sub->actions());
            continue;
        }
        const UINT id = CommandId(action);
        if (id == 0) continue;
        CCmdUI ui(id);
        UpdateCommand(route, ui);
        // Tested a second time, as the handlers run just above may have deleted the action.
        if (action) ui.ApplyTo(*action);
    }
}

} // namespace platform::ui
