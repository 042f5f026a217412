#pragma once
// The meter set-up sheet's bottom-left panel (template and id 1051): Send
// to meter (1467, code 6) and Print (1466, code 7).
#include "app/shell/sheets/CSheetButtonPanel.h"

class CMeterSetupButtonsLeft : public CSheetButtonPanel {
public:
    enum { IDD = 1051, IDC_SEND = 1467, IDC_PRINT = 1466 };
    enum : unsigned { NOTIFY_SEND = 6, NOTIFY_PRINT = 7 };

    explicit CMeterSetupButtonsLeft(S_APP_CONTEXT* context);
};
