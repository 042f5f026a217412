/*
 * Pairs the OK, Cancel and Help buttons each with its own notification code.
 */
#include "app/patient/CPatientInfoButtonsRight.h"

CPatientInfoButtonsRight::CPatientInfoButtonsRight(S_APP_CONTEXT* context)
    : CPatientInfoButtons(context, IDD,
                          {{IDC_OK, NOTIFY_OK}, {IDC_CANCEL, NOTIFY_CANCEL}, {IDC_HELP, NOTIFY_HELP_BUTTON}})
{}
