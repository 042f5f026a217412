#pragma once
// Stand-in for the meter operation CMeterSetup until the meter dialogs are built:
// the real one edits the meter's set-up and sends it to the meter.
#include "app/shell/frame/AppContext.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "platform/sys/WinTypes.h"

class CMeterSetup {
public:
    explicit CMeterSetup(S_APP_CONTEXT* context);

    // Shows that the function is not available yet; FALSE: the patient did not change.
    BOOL SetUp(VELMETAPATIENTLib::IMetaPatient* patient);

private:
    S_APP_CONTEXT* m_pAppContext;
};
