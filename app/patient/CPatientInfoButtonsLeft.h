#pragma once
// The patient sheet's bottom-left panel (template 1049): Print (1600, code 8).
#include "app/patient/CPatientInfoButtons.h"

class CPatientInfoButtonsLeft : public CPatientInfoButtons {
public:
    enum { IDD = 1049, IDC_PRINT = 1600 };
    enum : unsigned { NOTIFY_PRINT = 8 }; // patient_dialogs::kNotifyPrint

    explicit CPatientInfoButtonsLeft(S_APP_CONTEXT* context);
};
