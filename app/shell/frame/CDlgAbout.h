#pragma once
// The About box (template 1000): the program's name, its product version as
// the caption of text control 1450 (a PelText), the copyright, and push
// button 1446 (a PelPush) whose click closes it as OK. Its layout is built
// in code; the texts come from the satellite's "dialogs/1000.txt".
#include "app/shell/frame/CDlgAppBase.h"

namespace platform::ui {
class ControlSite;
}

class CDlgAbout : public CDlgAppBase {
public:
    enum {
        IDD = 1000,
        IDC_VERSION = 1450,
        IDC_OK = 1446,
        IDC_NAME = 1451,
        IDC_VERSION_LABEL = 1452,
        IDC_COPYRIGHT = 1453
    };

    CDlgAbout(S_APP_CONTEXT* context, QWidget* parent);

    // Initialises and runs the box modally: the code it ended with (IDOK 1),
    // -1 when it could not be initialised (the failure is in the error log).
    int DoModal();
    // Builds the layout and its controls, then shows the product version of
    // the program's file. FALSE when a control cannot be made; a program file
    // without a version stamp raises ExVersion after its log line.
    bool OnInitDialog();

    // The hosted control with `controlId`, or null.
    platform::ui::ControlSite* Control(int controlId) const;

private:
    bool BuildLayout();
};
