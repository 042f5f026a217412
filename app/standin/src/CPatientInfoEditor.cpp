/*
 * Runs the identity dialog on a patient's IPatient interface and returns TRUE only if it ends with
 * OK.
 */
#include "app/standin/CPatientInfoEditor.h"

#include "app/standin/CDlgPatientIdentity.h"
#include "app/shell/views/RecordUtilities.h"

#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/ModalRunner.h"

CPatientInfoEditor::CPatientInfoEditor(S_APP_CONTEXT* context) : m_pAppContext(context) {}

BOOL CPatientInfoEditor::Edit(VELMETAPATIENTLib::IMetaPatient* patient, IUnknown* /*systemData*/, BOOL /*editFlag*/,
                              const std::string& caption)
{
    // A null patient is thrown as an error, so FALSE is left to mean that the dialog did not end
    // with OK.
    if (!patient) platform::com::ThrowComError(E_POINTER);
    platform::com::ComPtr<VELMETAPATIENTLib::IPatient> personal;
    CheckResult(patient->QueryInterface(VELMETAPATIENTLib::IPatient::Iid, personal.ReleaseAndGetVoidAddress()));
    // Declared after the interface pointer, so the dialog is destroyed before that reference is
    // released.
    CDlgPatientIdentity dialog(m_pAppContext, personal.Get(), caption);
    return platform::ui::RunModal(dialog) == 1 /* IDOK */ ? TRUE : FALSE;
}
