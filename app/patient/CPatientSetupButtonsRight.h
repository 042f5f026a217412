#pragma once
// The new-patient wizard's bottom-right panel (template 1052): Back (1604,
// code 5), Next or Finish (1605, code 4), Cancel (1606, code 7), Help (1607, code 9).
#include "app/patient/CPatientInfoButtons.h"

class CPatientSetupButtonsRight : public CPatientInfoButtons {
public:
    enum { IDD = 1052, IDC_BACK = 1604, IDC_NEXT = 1605, IDC_CANCEL = 1606, IDC_HELP = 1607 };
    enum : unsigned { NOTIFY_NEXT = 4, NOTIFY_BACK = 5, NOTIFY_CANCEL = 7, NOTIFY_HELP_BUTTON = 9 };

    explicit CPatientSetupButtonsRight(S_APP_CONTEXT* context);
};
