/*
 * Makes control sites of the program's own class through one shared manager, built on the first
 * Instance() call.
 */
#include "app/shell/frame/COrvOccManager.h"

#include "app/shell/frame/COrvOleControlSite.h"

platform::ui::ControlSite* COrvOccManager::CreateSite(QWidget* container, int controlId)
{
    return new COrvOleControlSite(container, controlId); // owned by the container
}

COrvOccManager& COrvOccManager::Instance()
{
    static COrvOccManager manager;
    return manager;
}
