#pragma once
// Stand-in for the patient editor until the patient sheet and the new-patient
// wizard are built: both forms show the small patient dialog
// (CDlgPatientIdentity), so patients can be made and edited.
#include "app/shell/frame/AppContext.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "platform/sys/WinTypes.h"

#include <string>

class CPatientInfoEditor {
public:
    explicit CPatientInfoEditor(S_APP_CONTEXT* context);

    // Edits `patient`'s identity; TRUE when the user accepted, the record
    // then put into the patient (saving it is the caller's). `systemData` and
    // `editFlag` (sheet or wizard) choose nothing here. An empty caption takes
    // the dialog's own. A null patient raises a COM error with E_POINTER, a
    // patient without IPatient the failure of that query.
    BOOL Edit(VELMETAPATIENTLib::IMetaPatient* patient, IUnknown* systemData, BOOL editFlag,
              const std::string& caption);

private:
    S_APP_CONTEXT* m_pAppContext;
};
