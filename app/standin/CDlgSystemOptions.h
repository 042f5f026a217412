#pragma once
// Stand-in for the system options dialog until it is built: the real one sets
// the meter cable's serial port, the display units of blood glucose and
// carbohydrates and the automatic-import folder. This one only shows its
// caption, a line saying the options cannot be changed yet, OK (101) and
// Cancel (102); it stores nothing and never changes a display unit.
// Its texts come from "dialogs/1019.txt" of the program's satellite.
#include "app/shell/frame/CDlgAppBase.h"

class CDlgSystemOptions : public CDlgAppBase {
public:
    enum { IDD = 1019, IDC_OK = 101, IDC_CANCEL = 102, IDC_NOTE = 65535 };

    CDlgSystemOptions(S_APP_CONTEXT* context, QWidget* parent);

    // Runs the dialog modally: IDOK (1) or IDCANCEL (2).
    int DoModal();
    // Whether the dialog changed a display unit: never, here.
    bool UnitsChanged() const { return false; }

protected:
    // Closing the window is Cancel.
    void reject() override;
};
