/*
 * Pairs the Back, Next, Cancel and Help buttons each with its notification code; this panel has no
 * OK.
 */
#include "app/patient/CPatientSetupButtonsRight.h"

CPatientSetupButtonsRight::CPatientSetupButtonsRight(S_APP_CONTEXT* context)
    : CPatientInfoButtons(context, IDD,
                          {{IDC_BACK, NOTIFY_BACK},
                           {IDC_NEXT, NOTIFY_NEXT},
                           {IDC_CANCEL, NOTIFY_CANCEL},
                           {IDC_HELP, NOTIFY_HELP_BUTTON}})
{}
