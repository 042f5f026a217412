#pragma once
// Stand-in for the meter operation CMeterAddMeter until the meter dialogs are built:
// the real one adds a connected meter to the patient.
#include "app/shell/frame/AppContext.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "platform/sys/WinTypes.h"

class CMeterAddMeter {
public:
    explicit CMeterAddMeter(S_APP_CONTEXT* context);

    // Shows that the function is not available yet; FALSE: no meter was added.
    BOOL AddMeter(VELMETAPATIENTLib::IMetaPatient* patient);

private:
    S_APP_CONTEXT* m_pAppContext;
};
