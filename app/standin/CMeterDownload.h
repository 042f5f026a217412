#pragma once
// Stand-in for the meter operation CMeterDownload until the meter dialogs are built:
// the real one downloads a meter's data into the patient.
#include "app/shell/frame/AppContext.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "platform/sys/WinTypes.h"

class CMeterDownload {
public:
    explicit CMeterDownload(S_APP_CONTEXT* context);

    // Shows that the function is not available yet; FALSE: the patient did not change.
    BOOL Download(VELMETAPATIENTLib::IMetaPatient* patient);

private:
    S_APP_CONTEXT* m_pAppContext;
};
