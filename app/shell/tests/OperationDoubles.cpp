/*
 * Defines the meter, import, export and patient editor classes so that their entry points consult
 * one shared script instead of doing the work. An entry point such as Download or Import passes
 * its run name to OperationScript::Run, which logs it and plays the oldest queued step. The script
 * lives as long as the process, so a test must clear it and queue its steps before an operation
 * starts. Meter and editor runs hand the step's result on; import and export drop it.
 */
#include "OperationDoubles.h"

#include "app/meter/CMeterAddMeter.h"
#include "app/meter/CMeterClear.h"
#include "app/meter/CMeterDownload.h"
#include "app/meter/CMeterSetup.h"
#include "app/patient/CExport.h"
#include "app/patient/CPatientInfoEditor.h"
#include "app/patient/CImport.h"

namespace doc_testing {

OperationScript& Operations()
{
    static OperationScript script;
    return script;
}

BOOL OperationScript::Run(const std::string& run, VELMETAPATIENTLib::IMetaPatient* patient)
{
    // Logged before the queue is looked at, so runs with no step and runs that throw appear in the
    // log too.
    calls.push_back(run);
    // An unknown name gets an empty queue here, so a misspelt one yields FALSE, not an error.
    auto& queue = steps[run];
    if (queue.empty()) return FALSE;
    // The step leaves the queue before it runs, so one that throws is used up as well. With two
    // steps for "Download", a third run gives FALSE.
    Step step = std::move(queue.front());
    queue.pop_front();
    return step(patient);
}

} // namespace doc_testing

using doc_testing::Operations;
using VELMETAPATIENTLib::IMetaPatient;

// The meter operations' base does nothing here: the doubles never connect.
bool CMeterOperation::OnConnected(CMeterConnection*, IUnknown*) { return true; }
HRESULT CMeterOperation::DoOperation(VELMETERLib::IConnection*, std::int32_t) { return S_OK; }

CMeterAddMeter::CMeterAddMeter(S_APP_CONTEXT* context) : CMeterOperation(context) {}
BOOL CMeterAddMeter::AddMeter(IMetaPatient* patient) { return Operations().Run("AddMeter", patient); }

CMeterClear::CMeterClear(S_APP_CONTEXT* context) : CMeterOperation(context) {}
BOOL CMeterClear::Clear(IMetaPatient* patient) { return Operations().Run("Clear", patient); }
bool CMeterClear::OnConnected(CMeterConnection*, IUnknown*) { return false; }
HRESULT CMeterClear::DoOperation(VELMETERLib::IConnection*, std::int32_t) { return E_NOTIMPL; }

CMeterSetup::CMeterSetup(S_APP_CONTEXT* context) : CMeterOperation(context) {}
CMeterSetup::~CMeterSetup() = default;
// The callback is dropped uncalled; a step sees only the patient.
BOOL CMeterSetup::SetUp(IMetaPatient* patient, const std::function<bool()>&)
{
    return Operations().Run("SetUp", patient);
}
bool CMeterSetup::OnConnected(CMeterConnection*, IUnknown*) { return false; }
HRESULT CMeterSetup::DoOperation(VELMETERLib::IConnection*, std::int32_t) { return E_NOTIMPL; }

CMeterDownload::CMeterDownload(S_APP_CONTEXT* context) : CMeterOperation(context) {}
CMeterDownload::~CMeterDownload() = default;
BOOL CMeterDownload::Download(IMetaPatient* patient) { return Operations().Run("Download", patient); }
bool CMeterDownload::OnConnected(CMeterConnection*, IUnknown*) { return false; }
HRESULT CMeterDownload::DoOperation(VELMETERLib::IConnection*, std::int32_t) { return E_NOTIMPL; }

// The export's base is left without its system data object: the double exports nothing.
CImportExport::CImportExport(S_APP_CONTEXT* context, CDocPatient* document, QWidget* mainWindow)
    : m_pAppContext(context), m_pDocument(document), m_pMainWindow(mainWindow)
{}
CImportExport::~CImportExport() = default;
CExport::CExport(S_APP_CONTEXT* context, CDocPatient* document, QWidget* mainWindow)
    : CImportExport(context, document, mainWindow)
{}
CExport::~CExport() = default;
// The step gets a null patient, so it must not use it.
void CExport::Export() { Operations().Run("Export", nullptr); }

CImport::CImport(S_APP_CONTEXT* context, CDocPatient* document, QWidget* mainWindow)
    : CImportExport(context, document, mainWindow)
{}
CImport::~CImport() = default;
// The double marks no patient, so it holds no owner's lock to let go.
ClaimOwner::~ClaimOwner() = default;
void CImport::Import() { Operations().Run("Import", nullptr); }
void CImport::SetSilent(BOOL silent) { m_silent = silent; }
// Silent runs have a queue of their own: after SetSilent(TRUE), steps pushed under "AutoImport"
// stay unused.
void CImport::AutoImport() { Operations().Run(m_silent ? "AutoImportSilent" : "AutoImport", nullptr); }
void CImport::CheckAutoImportDirectory() {}

CPatientInfoEditor::CPatientInfoEditor(S_APP_CONTEXT* context) : m_pAppContext(context) {}
// As the sheet's OK: the pages' values, then the store; a store that fails
// is taken as the clinic cancelling the sheet it kept open.
BOOL CPatientInfoEditor::Edit(IMetaPatient* patient, IUnknown* /*systemData*/, BOOL editFlag,
                              const std::function<bool()>& store)
{
    // No step, or a step that gives FALSE, ends here without calling store.
    if (!Operations().Run(editFlag ? "EditExisting" : "Edit", patient)) return FALSE;
    // An empty store counts as stored; a store that returns false turns the step's TRUE into
    // FALSE.
    return !store || store() ? TRUE : FALSE;
}
