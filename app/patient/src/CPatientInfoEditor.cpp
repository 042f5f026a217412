/*
 * Builds the patient pages and runs them in a modal dialog: a property sheet for an existing
 * patient, a wizard for a new one. The pages share the one IMetaPatient passed in, and the store
 * callback is handed to the dialog instead of being called here. The result combines how the
 * dialog was closed with whether applying the changes failed.
 */
#include "app/patient/CPatientInfoEditor.h"

#include "app/patient/CDlgPatientEvents.h"
#include "app/patient/CDlgPatientGenProp.h"
#include "app/patient/CDlgPatientInsulins.h"
#include "app/patient/CDlgPatientMeters.h"
#include "app/patient/CDlgPatientInfo.h"
#include "app/patient/CDlgPatientSetup.h"
#include "app/patient/CDlgPatientTargets.h"
#include "app/patient/CDlgPatientTimeBlocks.h"
#include "app/patient/src/PatientNameText.h"
#include "app/shell/views/RecordHolder.h"
#include "platform/com/ComError.h"
#include "platform/ui/MessageBox.h"

#include <memory>

using namespace VELMETAPATIENTLib;

CPatientInfoEditor::CPatientInfoEditor(S_APP_CONTEXT* context) : m_pAppContext(context) {}

std::string CPatientInfoEditor::Caption(const _S_PATIENT_INFO& record) const
{
    return patient_dialogs::PatientNameText(m_pAppContext->hResources, record);
}

BOOL CPatientInfoEditor::Edit(IMetaPatient* patient, IUnknown* systemData, BOOL existingPatient,
                              const std::function<bool()>& store)
{
    if (!patient) platform::com::ThrowComError(E_POINTER);
    // The frame takes the pages as its children once they are added.
    auto general = std::make_unique<CDlgPatientGenProp>(m_pAppContext, patient, systemData);
    // The unique_ptrs keep the pages until a dialog takes them, so an exception from a later page
    // or from reading the record frees those already made.
    auto targets = std::make_unique<CDlgPatientTargets>(m_pAppContext, patient);
    auto insulins = std::make_unique<CDlgPatientInsulins>(m_pAppContext, patient, systemData);
    auto timeBlocks = std::make_unique<CDlgPatientTimeBlocks>(m_pAppContext, patient);
    auto events = std::make_unique<CDlgPatientEvents>(m_pAppContext, patient, systemData);
    bool confirmed = false;
    bool failed = false;
    if (existingPatient) {
        platform::com::ComPtr<IPatient> personal;
        CheckResult(patient->QueryInterface(IPatient::Iid, personal.ReleaseAndGetVoidAddress()));
        CPatientInfoHolder record;
        // Read before the dialog opens: the record supplies the caption, and its id is needed to
        // reopen the patient after a failed apply.
        CheckResult(personal->GetPatientInfo(&record.Get()));
        CDlgPatientInfo sheet(m_pAppContext, Caption(record.Get()), nullptr);
        // Must come before the release() below, after which general is null and get() would hand
        // over nothing.
        sheet.SetGeneralPage(general.get());
        sheet.SetStore(store);
        sheet.AddPage(general.release());
        sheet.AddPage(targets.release());
        sheet.AddPage(insulins.release());
        sheet.AddPage(timeBlocks.release());
        sheet.AddPage(events.release());
        // Meters join only the sheet: a new patient gets them at its first connection.
        sheet.AddPage(std::make_unique<CDlgPatientMeters>(m_pAppContext, patient).release());
        confirmed = sheet.DoModal() == platform::ui::IDOK;
        // Asked separately, because a dialog can close with IDOK although an apply failed; that
        // case ends as FALSE.
        failed = sheet.ApplyFailed();
        if (failed) CheckResult(patient->Open(record->orvyPatientID)); // back to what is stored
    } else {
        CDlgPatientSetup wizard(m_pAppContext, "", nullptr);
        wizard.SetGeneralPage(general.get());
        wizard.SetStore(store);
        wizard.AddPage(general.release());
        wizard.AddPage(targets.release());
        wizard.AddPage(insulins.release());
        wizard.AddPage(timeBlocks.release());
        wizard.AddPage(events.release());
        confirmed = wizard.DoModal() == platform::ui::IDOK;
        failed = wizard.ApplyFailed();
    }
    return confirmed && !failed ? TRUE : FALSE;
}
