#include "app/shell/views/CDocPatient.h"

#include "app/meter/CMeterAddMeter.h"
#include "app/meter/CMeterClear.h"
#include "app/meter/CMeterSetup.h"
#include "app/meter/CMeterDownload.h"
#include "app/meter/ExClearMeter.h"
#include "app/meter/ExDownload.h"
#include "app/meter/ExSetup.h"
#include "app/patient/CExport.h"
#include "app/patient/ExExport.h"
#include "app/patient/ExImport.h"
#include "app/shell/views/CommandGuard.h"
#include "app/shell/views/RecordHolder.h"
#include "app/patient/CPatientInfoEditor.h"
#include "app/patient/CImport.h"
#include "VelOrviaData/VelOrviaData.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "common/errorlog/ErrorLog.h"
#include "data/patient/server/ChangeBits.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/db/DbError.h"
#include "platform/sys/FileNameText.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CView.h"
#include "platform/ui/CWinApp.h"

#include <QApplication>
#include <QEventLoop>

#include <vector>

using namespace VELMETAPATIENTLib;
using platform::com::CheckHr;
using platform::com::ComError;
using platform::com::ComPtr;

namespace {

// Questions the document asks.
constexpr std::uint32_t MSG_DATA_OVERLAP = 0x4F2F0002;
constexpr std::uint32_t MSG_METER_LIMIT_REACHED = 0x4F2F0019;
constexpr std::uint32_t MSG_METER_ERROR_RETRY = 0x4F2F001E;
// Yes, No, Help.
constexpr std::uint32_t kYesNoHelp = CDlgOrvMessage::DLG_YES | CDlgOrvMessage::DLG_NO | CDlgOrvMessage::DLG_HELP;
// Continue, Help.
constexpr std::uint32_t kContinueHelp = CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_HELP;
// The store's answer when imported and stored readings overlap.
constexpr HRESULT E_IMPORT_OVERLAP = MakeHResult(0xCFCF000Cu);
// The merge stored what it could and left some records out (a full minute,
// entries marked as not to be stored): the rest is imported, the user is told.
constexpr HRESULT E_IMPORT_RECORDS_NOT_STORED = MakeHResult(0xCFCF0015u);
constexpr std::uint32_t MSG_IMPORT_RECORDS_NOT_STORED = 0x4F2F0065;
// The failure messages of the import and export commands.
constexpr std::uint32_t MSG_EXPORT_FAILED = 0x4F2F0037;
constexpr std::uint32_t MSG_IMPORT_FAILED = 0x4F2F0038;
constexpr std::uint32_t MSG_UNEXPECTED_ERROR = CCommandGuard::MSG_UNEXPECTED_ERROR;
// A patient has at most this many meters.
constexpr int kMaxMeters = 3;

// The changes the views are told of. The store of a download raises only its
// staging bit, yet it wrote the diary's rows: the hint names the diary too, so
// that every view showing the diary (the logbook tests only the diary's bit and
// the import's) shows the new readings at once.
std::uint32_t ChangesForViews(std::uint32_t changes)
{
    namespace bits = MetaPatient::ChangeBits;
    return (changes & bits::kDownload) ? changes | bits::kDiary : changes;
}

std::string Text(BSTR text) { return platform::com::BstrToUtf8(text); }

// The failure's code, for the operations' own exceptions and COM errors alike.
HRESULT CodeOf(const ExOrvia& error) { return error.GetCode(); }
HRESULT CodeOf(const ComError& error) { return error.Code(); }

} // namespace

CDocPatient::CDocPatient(S_APP_CONTEXT* context) : m_pAppContext(context)
{
    MapCommand(ID_PATIENT_INFORMATION, [this] { OnPatientInformation(); });
    MapCommand(ID_DOWNLOAD_METER, [this] { OnDownloadMeterData(); });
    MapCommand(ID_SET_UP_METER, [this] { OnSetUpMeter(); });
    MapCommand(ID_ADD_METER, [this] { OnAddMeter(); });
    MapCommand(ID_CLEAR_METER_MEMORY, [this] { OnClearMeterMemory(); });
    MapCommand(ID_IMPORT_PATIENT_DATA, [this] { OnImportPatientData(); });
    MapCommand(ID_EXPORT_PATIENT_DATA, [this] { OnExportPatientData(); });
    MapCommand(ID_AUTO_IMPORT, [this] { OnAutoImport(); });
    SetTitle("");
}

CDocPatient::~CDocPatient() = default;

void CDocPatient::Log(HRESULT code, const std::string& context) const
{
    LogError(code, context.c_str(), m_pAppContext ? m_pAppContext->hErrorModule : nullptr);
}

void CDocPatient::Guarded(const char* handler, std::uint32_t message, const std::function<void()>& body)
{
    CCommandGuard(m_pAppContext, MainWindow(), std::string("CDocPatient::") + handler, message).Run(body);
}

template <class Step>
auto CDocPatient::Logged(const char* operation, Step step) -> decltype(step())
{
    try {
        return step();
    } catch (const ComError& error) {
        Log(error.Code(), std::string("_com_error in CDocPatient::") + operation);
        throw;
    }
}

void CDocPatient::SetTitle(const std::string& title)
{
    Logged("SetTitle", [&] {
        std::string shown = title;
        if (shown.empty() && m_pMetaPatient) {
            ComPtr<IPatient> personal;
            CheckHr(m_pMetaPatient.As(personal), "the open patient has no IPatient");
            CPatientInfoHolder info;
            CheckHr(personal->GetPatientInfo(&info.Get()), "GetPatientInfo failed");
            shown = Text(info.Get().pszFirstName) + " ";
            if (const std::string middle = Text(info.Get().pszMiddleInitial); !middle.empty()) shown += middle + ". ";
            shown += Text(info.Get().pszLastName);
        } else if (shown.empty()) {
            shown = NoPatientTitle();
        }
        CDocument::SetTitle(shown);
    });
}

std::string CDocPatient::NoPatientTitle() const
{
    const auto text = m_pAppContext && m_pAppContext->hResources
                          ? m_pAppContext->hResources->FindString(IDS_NO_PATIENT)
                          : std::nullopt;
    return text.value_or("");
}

CDocPatient::IMetaPatientPtr CDocPatient::GetMetaPatient() { return m_pMetaPatient; }

void CDocPatient::CreateMetaPatient()
{
    m_pMetaPatient.Reset();
    IMetaPatientPtr patient;
    CheckHr(patient.CreateInstance(CLSID_CoMetaPatient, nullptr,
                                   CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER),
            "the patient object could not be made");
    CheckHr(OleRun(patient.Get()), "the patient object does not run");
    ComPtr<ILocale> locale;
    CheckHr(patient.As(locale), "the patient object has no ILocale");
    m_pAppContext->ApplyLocale(locale.Detach());
    m_pMetaPatient = patient;
}

std::uint32_t CDocPatient::SavedPatientId()
{
    ComPtr<IPatient> personal;
    CheckHr(m_pMetaPatient.As(personal), "the open patient has no IPatient");
    CPatientInfoHolder info;
    CheckHr(personal->GetPatientInfo(&info.Get()), "GetPatientInfo failed");
    return info.Get().orvyPatientID;
}

void CDocPatient::OpenDocument(std::uint32_t orvyPatientID)
{
    Logged("OpenDocument", [&] {
        CreateMetaPatient();
        CheckHr(m_pMetaPatient->Open(orvyPatientID), "the patient could not be opened");
        m_orvyPatientID = orvyPatientID;
        SetTitle("");
        SetModifiedFlag(false);
    });
}

BOOL CDocPatient::NewDocument()
{
    return Logged("NewDocument", [&]() -> BOOL {
        ComPtr<ILocale> systemData;
        CheckHr(systemData.CreateInstance(VELORVIADATALib::CLSID_CoOrviaData), "the system data could not be made");
        m_pAppContext->ApplyLocale(ComPtr<ILocale>(systemData).Detach());
        CreateMetaPatient();
        CheckHr(m_pMetaPatient->OpenNew(), "the new patient could not be opened");
        // The wizard stores the patient at Finish and stays open when that fails.
        const auto store = [this] { return StoreChanges(nullptr, FALSE); };
        if (CPatientInfoEditor(m_pAppContext).Edit(m_pMetaPatient.Get(), systemData.Get(), FALSE, store)) {
            // The saved patient is the open one from now on.
            m_orvyPatientID = SavedPatientId();
            SetTitle("");
            SetModifiedFlag(false);
            return TRUE;
        }
        m_pMetaPatient.Reset();
        return FALSE;
    });
}

BOOL CDocPatient::EditDocument()
{
    return Logged("EditDocument", [&]() -> BOOL {
        ComPtr<ILocale> systemData;
        CheckHr(systemData.CreateInstance(VELORVIADATALib::CLSID_CoOrviaData), "the system data could not be made");
        m_pAppContext->ApplyLocale(ComPtr<ILocale>(systemData).Detach());
        // The sheet stores the patient at OK and stays open when that fails.
        const auto store = [this] { return StoreChanges(nullptr, FALSE); };
        if (!CPatientInfoEditor(m_pAppContext).Edit(m_pMetaPatient.Get(), systemData.Get(), TRUE, store)) return FALSE;
        SetTitle("");
        SetModifiedFlag(false);
        return TRUE;
    });
}

void CDocPatient::CloseDocument()
{
    SetTitle(NoPatientTitle());
    const bool autoDelete = GetAutoDelete();
    SetAutoDelete(false);
    // No view is active while they go, and none is activated in their place.
    const std::vector<platform::ui::CView*> views = GetViews();
    for (platform::ui::CView* view : views) {
        if (platform::ui::CFrameWnd* frame = view->GetParentFrame()) {
            frame->ActivateView(nullptr);
            frame->DestroyView(view);
        } else {
            // A view outside a frame belongs to whoever made it: it only leaves.
            RemoveView(view);
        }
    }
    DeleteContents();
    if (autoDelete) delete this;
}

void CDocPatient::UpdateAllViews(platform::ui::CView* sender, BOOL displayUnitsChanged)
{
    StoreChanges(sender, displayUnitsChanged);
}

std::uint32_t CDocPatient::LatestChanges()
{
    if (!m_pMetaPatient) platform::com::ThrowComError(E_POINTER, "no patient is open");
    std::uint32_t changes = 0;
    CheckHr(m_pMetaPatient->GetLatestChanges(&changes), "GetLatestChanges failed");
    return changes;
}

void CDocPatient::UpdateViews(platform::ui::CView* sender, BOOL displayUnitsChanged, std::uint32_t changes)
{
    m_hint.displayUnitsChanged = displayUnitsChanged ? 1 : 0;
    m_hint.metaPatientChanges = ChangesForViews(changes);
    CDocument::UpdateAllViews(sender, reinterpret_cast<platform::ui::LPARAM>(&m_hint), nullptr);
}

void CDocPatient::SaveAndUpdate(platform::ui::CView* sender, BOOL displayUnitsChanged)
{
    Logged("UpdateAllViews", [&] {
        const std::uint32_t changes = LatestChanges();
        CheckHr(m_pMetaPatient->Save(), "the patient could not be saved");
        UpdateViews(sender, displayUnitsChanged, changes);
    });
}

bool CDocPatient::StoreChanges(platform::ui::CView* sender, BOOL displayUnitsChanged, not_stored::What what)
{
    return Logged("UpdateAllViews", [&] {
        const std::uint32_t changes = LatestChanges();
        // The store answers only its own "database error": what the database
        // layer met while it saved tells the clinic why.
        const platform::db::FailureWatch watch;
        if (const HRESULT saved = m_pMetaPatient->Save(); FAILED(saved)) {
            Log(saved, "_com_error in CDocPatient::UpdateAllViews");
            // The views are back on what is stored before the message runs its
            // own event loop: nothing may paint the refused change meanwhile.
            const DWORD cause = watch.cause();
            DropUnsavedChanges();
            not_stored::Tell(TopWindow(), what, cause);
            return false;
        }
        UpdateViews(sender, displayUnitsChanged, changes);
        return true;
    });
}

BOOL CDocPatient::IsOpenPatient(std::uint32_t orvyPatientID) { return orvyPatientID == m_orvyPatientID; }

BOOL CDocPatient::IsThisYou(_S_PATIENT_IDENT* ident)
{
    return Logged("IsThisYou", [&]() -> BOOL {
        if (!m_pMetaPatient) platform::com::ThrowComError(E_POINTER, "no patient is open");
        ComPtr<IPatient> personal;
        CheckHr(m_pMetaPatient.As(personal), "the open patient has no IPatient");
        std::int32_t match = 0;
        CheckHr(personal->IsThisYou(ident, &match), "IsThisYou failed");
        return match ? TRUE : FALSE;
    });
}

void CDocPatient::Export(VELIMPORTEXPORTLib::IOrvSnapExport* filter, const std::string& fileName,
                         _E_DATE_RANGE dateRange, DATE startDate, DATE endDate)
{
    Logged("Export", [&] {
        if (!filter || !m_pMetaPatient) platform::com::ThrowComError(E_POINTER, "no filter or no patient");
        // The name as the file system holds it, even where it is not UTF-8.
        platform::com::Bstr name(platform::sys::FileNameToUtf16(fileName));
        CheckHr(filter->Export(name.Get(), dateRange, startDate, endDate, m_pMetaPatient.Get()), "export failed");
    });
}

void CDocPatient::Import(VELIMPORTEXPORTLib::IOrvSnapImport* filter, std::int32_t patientIndex,
                         const std::string& dataDigest)
{
    Logged("Import", [&] {
        if (!filter) platform::com::ThrowComError(E_POINTER, "no import filter");
        if (!m_pMetaPatient) {
            CreateMetaPatient();
            CheckHr(m_pMetaPatient->OpenNew(), "the new patient could not be opened");
        }
        ComPtr<IImportTransaction> act;
        CheckHr(m_pMetaPatient.As(act), "the patient has no IImportTransaction");
        const bool fresh = m_orvyPatientID == 0;
        CheckHr(filter->Import(patientIndex, m_pMetaPatient.Get()), "import failed");
        bool open = false;
        const auto begin = [&] {
            CheckHr(act->BeginImport(), "the import's transaction could not be begun");
            open = true;
        };
        bool partly = false;
        try {
            // A new patient is stored with her data or not at all; a stored
            // one's question about overlapping data is asked before the
            // transaction that stores the merge, so no lock waits for the user.
            if (fresh) begin();
            SaveAndUpdate(nullptr, FALSE);
            // The imported patient is stored now: it is the open one.
            m_orvyPatientID = SavedPatientId();
            ComPtr<IImportData> imported;
            CheckHr(m_pMetaPatient.As(imported), "the patient has no IImportData");
            const HRESULT merged = imported->MergeImportedData(MERGE_UNKNOWN);
            partly = merged == E_IMPORT_RECORDS_NOT_STORED;
            if (merged == E_IMPORT_OVERLAP) {
                const int answer = CDlgOrvMessage(MainWindow())
                                       .DoModal(MSG_DATA_OVERLAP, kYesNoHelp | CDlgOrvMessage::DLG_DEFAULT_NO);
                if (QWidget* window = MainWindow()) window->repaint();
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                QApplication::setOverrideCursor(Qt::WaitCursor);
                const HRESULT again = imported->MergeImportedData(
                    answer == CDlgOrvMessage::kYes ? MERGE_USE_NEW_DATA : MERGE_USE_ORVIA_DATA);
                QApplication::restoreOverrideCursor();
                partly = again == E_IMPORT_RECORDS_NOT_STORED;
                if (!partly) CheckHr(again, "merging the imported data failed");
            } else if (!partly) {
                CheckHr(merged, "merging the imported data failed");
            }
            if (!open) begin();
            SaveAndUpdate(nullptr, FALSE);
            open = false;
            CheckHr(act->EndImport(platform::com::Bstr(dataDigest).Get(), 1),
                    "the import's transaction could not be committed");
        } catch (...) {
            // Nothing of this import is stored: the patient is again as stored
            // (a new one: none), and the views show her so.
            if (open) act->EndImport(nullptr, 0);
            if (fresh) {
                m_orvyPatientID = 0;
            } else {
                UpdateViews(nullptr, FALSE, ~std::uint32_t{0});
            }
            throw;
        }
        if (partly) CDlgOrvMessage(MainWindow()).DoModal(MSG_IMPORT_RECORDS_NOT_STORED, kContinueHelp);
    });
}

bool CDocPatient::IsModified() { return CDocument::IsModified(); }

void CDocPatient::SetModifiedFlag(bool modified) { CDocument::SetModifiedFlag(modified); }

QWidget* CDocPatient::TopWindow()
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : MainWindow();
}

QWidget* CDocPatient::MainWindow()
{
    platform::ui::CWinApp* app = platform::ui::CWinApp::GetApp();
    return app ? app->GetMainWnd() : nullptr;
}

template <class Exception, class Run>
void CDocPatient::RunMeterOperation(const char* context, Run run, not_stored::What what)
{
    for (;;) {
        // An operation may store on its own (a set-up's settings before they
        // are sent, a meter added at its connection).
        const platform::db::FailureWatch watch;
        try {
            IMetaPatientPtr patient = GetMetaPatient();
            // A store that fails is told and dropped: the meter is not asked again.
            if (run(patient.Get())) StoreChanges(nullptr, FALSE, what);
            return;
        } catch (const Exception& error) {
            Log(CodeOf(error), context);
            if (const DWORD cause = watch.cause()) {
                // The database refused what the operation stored: told as
                // such, not as the meter's failure, and nothing of it kept.
                not_stored::Tell(TopWindow(), what, cause);
                DropUnsavedChanges();
                return;
            }
        }
        // Yes alone tries again: the question closed by the program's end
        // answers 0, and so would every question after it.
        if (CDlgOrvMessage(MainWindow()).DoModal(MSG_METER_ERROR_RETRY, kYesNoHelp) != CDlgOrvMessage::kYes) return;
    }
}

void CDocPatient::DropUnsavedChanges()
{
    if (!m_pMetaPatient) return;
    // In place: the views and any open dialog keep the same patient object.
    const HRESULT read = m_orvyPatientID != 0 ? m_pMetaPatient->Open(m_orvyPatientID) : m_pMetaPatient->OpenNew();
    if (FAILED(read)) Log(read, "_com_error in CDocPatient::DropUnsavedChanges");
    UpdateViews(nullptr, FALSE, ~std::uint32_t{0});
}

void CDocPatient::OnDownloadMeterData()
{
    Guarded("OnDownloadMeterData", MSG_UNEXPECTED_ERROR, [this] {
        RunMeterOperation<ExDownload>(
            "ExDownload in CDocPatient::OnDownloadMeterData",
            [this](IMetaPatient* p) {
                try {
                    return CMeterDownload(m_pAppContext).Download(p);
                } catch (const ExDownload&) {
                    // A merge that failed part way leaves the rows it placed pending in
                    // the open patient: no later save may store half a download.
                    DropUnsavedChanges();
                    throw;
                }
            },
            not_stored::What::Download);
    });
}

void CDocPatient::OnSetUpMeter()
{
    Guarded("OnSetUpMeter", MSG_UNEXPECTED_ERROR, [this] {
        RunMeterOperation<ExSetup>("ExSetup in CDocPatient::OnSetUpMeter",
                                   [this](IMetaPatient* p) {
                                       // The sheet stores the settings at Save and Send and stays open when that fails.
                                       const auto store = [this] { return StoreChanges(nullptr, FALSE); };
                                       return CMeterSetup(m_pAppContext).SetUp(p, store);
                                   },
                                   not_stored::What::Change);
    });
}

void CDocPatient::OnAddMeter()
{
    Guarded("OnAddMeter", MSG_UNEXPECTED_ERROR, [this] {
        const char* context = "_com_error in CDocPatient::OnAddMeter";
        try {
            ComPtr<IPatientMeters> meters;
            CheckHr(m_pMetaPatient.As(meters), "the open patient has no IPatientMeters");
            CRecordArrayHolder<_S_METER_INFO, ClearMeterInfo> assigned;
            CheckHr(meters->GetAssignedMeters(assigned.Receive(), assigned.ReceiveCount()),
                    "GetAssignedMeters failed");
            if (assigned.Count() >= kMaxMeters) {
                CDlgOrvMessage(nullptr).DoModal(MSG_METER_LIMIT_REACHED, kContinueHelp);
                return;
            }
        } catch (const ComError& error) {
            Log(error.Code(), context);
            return;
        }
        RunMeterOperation<ComError>(context,
                                    [this](IMetaPatient* p) { return CMeterAddMeter(m_pAppContext).AddMeter(p); },
                                    not_stored::What::Change);
    });
}

void CDocPatient::OnClearMeterMemory()
{
    Guarded("OnClearMeterMemory", MSG_UNEXPECTED_ERROR, [this] {
        RunMeterOperation<ExClearMeter>("ExClearMeter in CDocPatient::OnClearMeterMemory",
                                        [this](IMetaPatient* p) { return CMeterClear(m_pAppContext).Clear(p); },
                                        not_stored::What::Change);
    });
}

void CDocPatient::OnPatientInformation()
{
    // The sheet's OK has stored the patient and told a failed store
    // (EditDocument); what else fails reaches the guard, which tells it.
    Guarded("OnPatientInformation", MSG_UNEXPECTED_ERROR, [this] { EditDocument(); });
}

// The export and import operations show their own message for their
// exceptions; the guard shows the command's message for anything else.
void CDocPatient::OnExportPatientData()
{
    Guarded("OnExportPatientData", MSG_EXPORT_FAILED, [this] {
        try {
            CExport(m_pAppContext, this, MainWindow()).Export();
        } catch (const ExExport& error) {
            Log(error.GetCode(), "ExExport in CDocPatient::OnExportPatientData");
        }
    });
}

void CDocPatient::OnImportPatientData()
{
    Guarded("OnImportPatientData", MSG_IMPORT_FAILED, [this] {
        try {
            CImport(m_pAppContext, this, MainWindow()).Import();
        } catch (const ExImport& error) {
            Log(error.GetCode(), "ExImport in CDocPatient::OnImportPatientData");
        }
    });
}

void CDocPatient::OnAutoImport()
{
    Guarded("OnAutoImport", MSG_IMPORT_FAILED, [this] {
        try {
            CImport importer(m_pAppContext, this, MainWindow());
            importer.SetSilent(FALSE);
            importer.AutoImport();
        } catch (const ExImport& error) {
            Log(error.GetCode(), "ExImport in CDocPatient::OnAutoImport");
        }
    });
}
