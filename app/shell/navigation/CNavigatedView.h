#pragma once
// The on-screen report view as the main frame makes it: its control's
// standard-reports user command shows the logbook screen through the
// navigation at once, and its user commands open the frame's shortcut-bar
// group they belong to. UI thread only.
#include "app/shell/views/CViewOnScreen.h"

class CNavigatedView : public CViewOnScreen {
public:
    using CViewOnScreen::CViewOnScreen;

protected:
    // An ExNavigation goes on to the view's event sink, which logs it.
    void DisplayStandardReports() override;
    void SelectShortcutGroup(int index) override;
};
