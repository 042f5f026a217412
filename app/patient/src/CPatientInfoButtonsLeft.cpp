/*
 * Pairs the panel's single button, IDC_PRINT, with its notification code.
 */
#include "app/patient/CPatientInfoButtonsLeft.h"

CPatientInfoButtonsLeft::CPatientInfoButtonsLeft(S_APP_CONTEXT* context)
    : CPatientInfoButtons(context, IDD, {{IDC_PRINT, NOTIFY_PRINT}})
{}
