#pragma once
// The new-patient wizard's bottom-left panel (template 1044): Print (1608, code 8).
#include "app/patient/CPatientInfoButtons.h"

class CPatientSetupButtonsLeft : public CPatientInfoButtons {
public:
    enum { IDD = 1044, IDC_PRINT = 1608 };
    enum : unsigned { NOTIFY_PRINT = 8 }; // patient_dialogs::kNotifyPrint

    explicit CPatientSetupButtonsLeft(S_APP_CONTEXT* context);
};
