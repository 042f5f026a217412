#pragma once
// Stand-in for the meter operation CMeterClear until the meter dialogs are built:
// the real one clears the meter's memory.
#include "app/shell/frame/AppContext.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "platform/sys/WinTypes.h"

class CMeterClear {
public:
    explicit CMeterClear(S_APP_CONTEXT* context);

    // Shows that the function is not available yet; FALSE: the meter was not cleared.
    BOOL Clear(VELMETAPATIENTLib::IMetaPatient* patient);

private:
    S_APP_CONTEXT* m_pAppContext;
};
