#pragma once
// The meter set-up sheet's bottom-right panel (template and id 1050): Save
// (1463, code 4), Cancel (1464, code 5; Escape inside the panel too) and
// Help (1465, code 8).
#include "app/shell/sheets/CSheetButtonPanel.h"

class CMeterSetupButtonsRight : public CSheetButtonPanel {
public:
    enum { IDD = 1050, IDC_SAVE = 1463, IDC_CANCEL = 1464, IDC_HELP = 1465 };
    enum : unsigned { NOTIFY_SAVE = 4, NOTIFY_CANCEL = 5, NOTIFY_HELP_BUTTON = 8 };

    explicit CMeterSetupButtonsRight(S_APP_CONTEXT* context);

protected:
    // Escape on the panel's buttons is its Cancel.
    bool PreTranslateKey(QWidget* receiver, QKeyEvent* key) override;
};
