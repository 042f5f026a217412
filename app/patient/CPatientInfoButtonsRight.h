#pragma once
// The patient sheet's bottom-right panel (template 1048): OK (1601, code 6),
// Cancel (1602, code 7), Help (1603, code 9).
#include "app/patient/CPatientInfoButtons.h"

class CPatientInfoButtonsRight : public CPatientInfoButtons {
public:
    enum { IDD = 1048, IDC_OK = 1601, IDC_CANCEL = 1602, IDC_HELP = 1603 };
    enum : unsigned { NOTIFY_OK = 6, NOTIFY_CANCEL = 7, NOTIFY_HELP_BUTTON = 9 };

    explicit CPatientInfoButtonsRight(S_APP_CONTEXT* context);
};
