#pragma once
// The main program's control-container manager: every control its windows
// host gets a site of the program's own class (COrvOleControlSite). One
// instance for the process.
#include "platform/ui/ControlSite.h"

class QWidget;

class COrvOccManager {
public:
    virtual ~COrvOccManager() = default;

    // A new site with `controlId` inside `container`, which owns it.
    virtual platform::ui::ControlSite* CreateSite(QWidget* container, int controlId);

    static COrvOccManager& Instance();
};
