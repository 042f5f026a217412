#include "app/meter/CMeterSetupButtonsLeft.h"

CMeterSetupButtonsLeft::CMeterSetupButtonsLeft(S_APP_CONTEXT* context)
    : CSheetButtonPanel(context, IDD, {{IDC_SEND, NOTIFY_SEND}, {IDC_PRINT, NOTIFY_PRINT}})
{}
