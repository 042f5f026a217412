/*
 * Holds the list of screens and the open patient document, and carries out the shell's commands on
 * them: showing a screen, printing, running dialogs, backing up and restoring. Startup fills the
 * list, opens a patient and shows the welcome screen; Shutdown undoes this, and choosing another
 * patient runs the two in turn. COM errors on the start-up, display and print paths are logged and
 * thrown on as ExNavigation, which the command handlers stop. m_ending records that the program is
 * already closing, so that a failed restart is not reported as an error.
 */
#include "app/shell/navigation/CNavigation.h"

#include "app/patient/CBackup.h"
#include "app/patient/CRestore.h"
#include "app/patient/ExImport.h"
#include "app/shell/views/CDocPatient.h"
#include "app/shell/frame/CFrameOrvia.h"
#include "app/shell/navigation/ExNavigation.h"
#include "app/shell/views/CViewOnScreen.h"
#include "app/shell/views/RecordHolder.h"
#include "app/patient/CDlgPhysicianList.h"
#include "app/patient/CDlgPatientList.h"
#include "app/patient/CDlgSystemOptions.h"
#include "app/patient/CImport.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Activation.h"
#include "platform/com/ComError.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/CView.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/CommandMessages.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowHandles.h"

#include <QApplication>
#include <QEventLoop>
#include <QWidget>

using namespace VELMETAPATIENTLib;
using platform::com::CheckHr;
using platform::com::ComError;
using platform::com::ComPtr;

namespace {
constexpr std::uint32_t kYesNo = CDlgOrvMessage::DLG_YES | CDlgOrvMessage::DLG_NO;
// Error icon with Continue.
constexpr std::uint32_t kErrorContinue = CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_ICON_ERROR;
// Error icon with Continue and Help.
constexpr std::uint32_t kErrorContinueHelp = kErrorContinue | CDlgOrvMessage::DLG_HELP;
// "The backup could not be made."
constexpr std::uint32_t MSG_BACKUP_FAILED = 0x4F2F0039;

// The wait cursor from a dialog's end to the end of the scope, on every path.
using WaitCursor = platform::ui::CWaitCursor;
} // namespace

CNavigation::CNavigation(S_APP_CONTEXT* context) : m_pAppContext(context) { MapHandlers(); }

CNavigation::~CNavigation()
{
    // Views of a document still open go with the frame; the document only leaves.
    if (m_pDocument) m_pDocument->SetAutoDelete(false);
}

// Single commands get their own handler, while the two ranges pass the command id on, since a
// screen is looked up by that id.
void CNavigation::MapHandlers()
{
    MapCommand(ID_PATIENT_LIST, [this] { OnPatientList(); });
    MapCommand(ID_PRINT_PATIENT_INFORMATION, [this] { OnPrintPatientInformation(); });
    MapCommand(ID_PHYSICIAN_LIST, [this] { OnPhysicianList(); });
    MapCommand(ID_PRINT_METER_SETUP, [this] { OnPrintMeterSetup(); });
    MapCommand(ID_PRINT_BLANK_LOGBOOK, [this] { OnPrintBlankLogbook(); });
    MapCommand(ID_BACKUP_DATABASE, [this] { OnBackup(); });
    MapCommand(ID_RESTORE_DATABASE, [this] { OnRestore(); });
    MapCommand(ID_SYSTEM_OPTIONS, [this] { OnSystemOptions(); });
    MapCommandRange(ID_SCREEN_WELCOME, ID_SCREEN_HYPO_MEASUREMENTS, [this](UINT id) { OnReportCommand(id); });
    MapCommandRange(ID_CUSTOM_REPORT_FIRST, ID_CUSTOM_REPORT_LAST, [this](UINT id) { OnCustomReportCommand(id); });
    // The whole custom range is enabled, whether or not a screen holds the id. An id without a
    // screen ends as E_NAV_SCREEN_NOT_FOUND, which EndingCommand logs.
    MapUpdateRange(ID_CUSTOM_REPORT_FIRST, ID_CUSTOM_REPORT_LAST, [](platform::ui::CCmdUI& ui) { ui.Enable(true); });
    MapCustomScreenHandlers();
}

// ---- start-up and shut-down -------------------------------------------------

bool CNavigation::Startup(std::uint32_t orvyPatientID)
{
    try {
        // The screens must be in the list before the welcome screen is shown below, because
        // DisplayScreen searches m_screens. These calls append, so a restart needs Shutdown first.
        InitializeStandardScreens();
        InitializeCustomScreens();
        LoadMyShortcuts();
        if (CFrameOrvia* frame = m_pAppContext->pMainFrame) frame->BuildNavigationBars();

        ComPtr<IAllPatients> allPatients;
        CheckHr(allPatients.CreateInstance(CLSID_CoAllPatients), "the patient list could not be made");
        // The patient list takes the locale when it has one to take.
        if (ComPtr<ILocale> locale; SUCCEEDED(allPatients.As(locale))) m_pAppContext->ApplyLocale(locale.Detach());

        // A patient no longer stored counts as none chosen.
        if (orvyPatientID != 0 && IsStored(allPatients.Get(), orvyPatientID)) OpenPatient(orvyPatientID);
        // Skipped when the wanted patient was opened above. ChoosePatient returns true only after
        // OpenPatient, so m_pDocument is set for SetTitle below; false means the user opened no
        // patient, which is not an error.
        if (!m_pDocument && !ChoosePatient(allPatients.Get())) return false;

        DisplayScreen(ID_SCREEN_WELCOME);
        m_pDocument->SetTitle("");
        return true;
    } catch (const ComError& error) {
        // Callers have just one exception type to handle, and it has been logged by the time it
        // reaches them.
        Log(error.Code(), "_com_error in CNavigation::Startup");
        throw ExNavigation(error.Code());
    } catch (const ExNavigation& error) {
        Log(error.GetCode(), "ExNavigation in CNavigation::Startup");
        throw;
    }
}

// Picks the patient at start-up: a sole stored patient first, then the one imported last, then the
// user's choice from the list. With 3 stored patients and a newly imported one with id 17, the
// count becomes 4 and patient 17 opens. Returns whether a patient was opened.
bool CNavigation::ChoosePatient(IAllPatients* allPatients)
{
    std::int16_t count = 0;
    CheckHr(allPatients->GetNumPatients(&count), "the patients could not be counted");
    std::uint32_t imported = 0;
    if (count == 0) {
        // An empty database: the system options come first.
        if (!RunSystemOptionsAtStart()) {
            EndProgram();
            return false;
        }
        // This document serves the import only and is not m_pDocument. The unique_ptr owns it, so
        // it must not delete itself on closing.
        auto document = std::make_unique<CDocPatient>(m_pAppContext);
        document->SetAutoDelete(false);
        {
            // The inner scope ends the import before the document it works on is closed.
            CImport import(m_pAppContext, document.get(), MainWindow());
            import.CheckAutoImportDirectory();
        }
        document->CloseDocument();
    } else {
        auto document = std::make_unique<CDocPatient>(m_pAppContext);
        document->SetAutoDelete(false);
        try {
            CImport import(m_pAppContext, document.get(), MainWindow());
            import.SetSilent(TRUE);
            import.AutoImport();
            // If the import throws, imported keeps its 0 and the start goes on with the patients
            // already stored.
            imported = import.GetLastImportedPatient();
        } catch (const ExImport& error) {
            Log(error.GetCode(), "ExImport in CNavigation::Startup");
        }
        document->CloseDocument();
        // Counted again because the import may have added patients: 1 stored and 1 new make 2, so
        // the sole-patient branch no longer applies.
        CheckHr(allPatients->GetNumPatients(&count), "the patients could not be counted");
    }

    if (count == 1) {
        CRecordArrayHolder<_S_PATIENT_INFO, FreePatientInfo> patients;
        // The only patient's row may be unreadable: then the patient list
        // says so and lets the user go on.
        if (SUCCEEDED(allPatients->GetAllPatientsInfo(patients.Receive(), patients.ReceiveCount())) &&
            patients.Count() >= 1) {
            // The id is copied out before Reset frees the records; patients[0] must not be read
            // after that.
            const std::uint32_t only = patients[0].orvyPatientID;
            patients.Reset();
            OpenPatient(only);
            return true;
        }
    }
    // After a start with an empty database count and imported are both still 0, so the patient
    // list follows.
    if (imported != 0) {
        OpenPatient(imported);
        return true;
    }
    return RunPatientListAtStart();
}

// A failure of either query counts as not stored, so Startup goes on to ChoosePatient instead of
// stopping with an error.
bool CNavigation::IsStored(IAllPatients* allPatients, std::uint32_t orvyPatientID)
{
    CPatientInfoHolder info;
    info->orvyPatientID = orvyPatientID;
    if (FAILED(allPatients->GetPatientInfo(&info.Get()))) return false;
    // The store answers a missing patient with success and an unfilled record,
    // so the list of stored patients decides.
    CRecordArrayHolder<_S_PATIENT_INFO, FreePatientInfo> patients;
    if (FAILED(allPatients->GetAllPatientsInfo(patients.Receive(), patients.ReceiveCount()))) return false;
    for (const _S_PATIENT_INFO& patient : patients)
        if (patient.orvyPatientID == orvyPatientID) return true;
    return false;
}

// A previous document has to be closed first, as Shutdown does: the assignment destroys it without
// calling its CloseDocument.
void CNavigation::OpenPatient(std::uint32_t orvyPatientID)
{
    auto document = std::make_unique<CDocPatient>(m_pAppContext);
    document->SetAutoDelete(false);
    m_pDocument = std::move(document);
    m_pDocument->OpenDocument(orvyPatientID);
}

void CNavigation::CloseOpenDocument()
{
    if (!m_pDocument) return;
    m_pDocument->CloseDocument();
    m_pDocument.reset();
}

// Keeps the order of the table, which GetScreens preserves when it picks out a group.
void CNavigation::InitializeStandardScreens()
{
    for (int row = 0; row < c_standardScreenCount; ++row)
        m_screens.AddTail(CScreen(m_pAppContext, &c_standardScreens[row]));
}

// The order matters: views were created with pointers to the elements of m_screens, so the bars
// and the document go before the list is emptied. Resetting the next command id lets the following
// start number its custom screens from the beginning of the range.
void CNavigation::Shutdown()
{
    if (CFrameOrvia* frame = m_pAppContext->pMainFrame) frame->ClearNavigationBars();
    CloseOpenDocument();
    m_screens.RemoveAll();
    m_nextCustomCommandId = ID_CUSTOM_REPORT_FIRST;
    if (QWidget* window = MainWindow()) window->update();
}

void CNavigation::EndProgram()
{
    // Set before the window closes, so that RestartOrClose can tell a wanted end from a failed
    // start. The quit event is posted rather than sent, so the running handler returns first.
    m_ending = true;
    if (QWidget* window = MainWindow()) window->close();
    QApplication::postEvent(QApplication::instance(), new QEvent(QEvent::Quit));
}

// Called after a dialog closes, before longer work begins. User input is held back while the
// pending events run, so no click or key can start another command in the middle of this one.
void CNavigation::RepaintMainWindow()
{
    if (QWidget* window = MainWindow()) window->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Falls back to the application's main window while the context has no frame. The result can be
// null, so callers check it before using the window.
QWidget* CNavigation::MainWindow() const
{
    if (m_pAppContext && m_pAppContext->pMainFrame) return m_pAppContext->pMainFrame;
    platform::ui::CWinApp* app = platform::ui::CWinApp::GetApp();
    return app ? app->GetMainWnd() : nullptr;
}

// ---- screens ----------------------------------------------------------------

void CNavigation::DisplayScreen(UINT commandId)
{
    try {
        CScreen* screen = m_screens.Find(commandId, VELORVIADATALib::RPTGRP_UNKNOWN);
        // Thrown inside the try so that the handler below logs it before it goes on to the caller.
        if (!screen) throw ExNavigation(E_NAV_SCREEN_NOT_FOUND);
        DisplayScreen(screen);
    } catch (const ComError& error) {
        Log(error.Code(), "_com_error in CNavigation::DisplayScreen");
        throw ExNavigation(error.Code());
    } catch (const ExNavigation& error) {
        Log(error.GetCode(), "ExNavigation in CNavigation::DisplayScreen");
        throw;
    }
}

void CNavigation::GetScreens(CScreens& screens, _E_REPORT_GROUP group) const
{
    // The unknown group replaces the caller's list with all screens, while another group appends
    // to what is there. Two calls with different groups therefore collect both, as the custom
    // report dialog does for its name check.
    if (group == VELORVIADATALib::RPTGRP_UNKNOWN) {
        screens = m_screens;
        return;
    }
    for (const CScreen& screen : m_screens)
        if (screen.eGroup == group) screens.AddTail(screen);
}

void CNavigation::AskBackupOnExit()
{
    if (CDlgOrvMessage(MainWindow()).DoModal(MSG_BACKUP_BEFORE_EXIT, kYesNo) == CDlgOrvMessage::kYes) OnBackup();
}

// ---- commands ---------------------------------------------------------------

template <class Step>
void CNavigation::EndingCommand(const char* handler, Step step)
{
    // An ExNavigation ends here with a log entry and no message of its own; other exceptions pass
    // on to the guard. The step runs before this returns, so it may capture its caller's locals by
    // reference.
    Guarded(handler, [&] {
        try {
            step();
        } catch (const ExNavigation& error) {
            Log(error.GetCode(), std::string("ExNavigation in CNavigation::") + handler);
        }
    });
}

// The handler name is given without its class, which is added here. The guard exists for this one
// run, and the message can be replaced by the caller, as OnBackup does.
void CNavigation::Guarded(const char* handler, const std::function<void()>& body, std::uint32_t message) const
{
    CCommandGuard(m_pAppContext, MainWindow(), std::string("CNavigation::") + handler, message).Run(body);
}

void CNavigation::OnReportCommand(UINT commandId)
{
    EndingCommand("OnReportCommand", [&] { DisplayScreen(commandId); });
}

void CNavigation::OnCustomReportCommand(UINT commandId)
{
    EndingCommand("OnCustomReportCommand", [&] { DisplayScreen(commandId); });
}

void CNavigation::OnPrintBlankLogbook()
{
    // The number is a row of c_printOnlyScreens: 0 here, 1 for the patient information and 2 for
    // the meter setup. Reordering that table means changing these calls.
    EndingCommand("OnPrintBlankLogbook", [&] { PrintReport(0); });
}

void CNavigation::OnPrintPatientInformation()
{
    EndingCommand("OnPrintPatientInformation", [&] { PrintReport(1); });
}

void CNavigation::OnPrintMeterSetup()
{
    EndingCommand("OnPrintMeterSetup", [&] { PrintReport(2); });
}

void CNavigation::Log(HRESULT code, const std::string& context) const
{
    // Works without a context too, passing a null module to the log.
    LogError(code, context.c_str(), m_pAppContext ? m_pAppContext->hErrorModule : nullptr);
}

// ---- dialogs, operations, views and printing --------------------------------

bool CNavigation::RunSystemOptionsAtStart()
{
    CDlgSystemOptions options(m_pAppContext, MainWindow());
    // A result other than Cancel lets the start go on; on Cancel ChoosePatient ends the program.
    return options.DoModal() != platform::ui::IDCANCEL;
}

bool CNavigation::RunPatientListAtStart()
{
    CDlgPatientList list(m_pAppContext, MainWindow());
    const int result = list.DoModal();
    RepaintMainWindow();
    WaitCursor wait;
    // Only an opened patient gives true. Ending the program and merely closing the list both give
    // false, but only the first sets m_ending, so after a restart the second brings up the
    // start-up message.
    if (result == CDlgPatientList::kOpenPatient) {
        OpenPatient(list.GetSelectedPatient());
        return true;
    }
    if (result == CDlgPatientList::kEndProgram) EndProgram();
    return false;
}

void CNavigation::DisplayScreen(CScreen* screen)
{
    try {
        CFrameOrvia* frame = m_pAppContext->pMainFrame;
        if (!screen || !frame) throw ExNavigation(E_NAV_SCREEN_NOT_FOUND);
        // A screen keeps its view, so it is created at the first display and only activated later.
        // The static cast is unchecked: the view of a screen must be a CViewPrinted.
        auto* view = static_cast<CViewPrinted*>(screen->GetView());
        if (!view) view = frame->CreateReportView(screen, m_pDocument.get(), true);
        frame->ActivateView(view);
    } catch (const ComError& error) {
        Log(error.Code(), "_com_error in CNavigation::DisplayScreen");
        throw ExNavigation(error.Code());
    }
}

CViewOnScreen* CNavigation::GetActiveView() const
{
    CFrameOrvia* frame = m_pAppContext ? m_pAppContext->pMainFrame : nullptr;
    // Null without a frame, without an active view, or when the active view is of another type;
    // GetActiveScreen passes that null on.
    return frame ? dynamic_cast<CViewOnScreen*>(frame->GetActiveView()) : nullptr;
}

CScreen* CNavigation::GetActiveScreen() const
{
    CViewOnScreen* view = GetActiveView();
    return view ? view->GetScreen() : nullptr;
}

void CNavigation::OnPatientList()
{
    EndingCommand("OnPatientList", [&] {
        CDlgPatientList list(m_pAppContext, MainWindow());
        const int result = list.DoModal();
        RepaintMainWindow();
        WaitCursor wait;
        if (result == CDlgPatientList::kOpenPatient) {
            const std::uint32_t chosen = list.GetSelectedPatient();
            // Choosing the patient who is already open needs no restart, only a return to the
            // welcome screen.
            if (m_pDocument && m_pDocument->IsOpenPatient(chosen)) {
                DisplayScreen(ID_SCREEN_WELCOME);
            } else {
                // Startup appends to the screen list, so without this the standard screens would
                // appear twice.
                Shutdown();
                RestartOrClose(chosen);
            }
        } else if (result == CDlgPatientList::kEndProgram) {
            EndProgram();
        }
    });
}

// There are three outcomes: the start succeeded, the user ended the program during it, or neither.
// Only the last shows the message and closes the window. The flag is cleared first so that an
// earlier end does not hide a new failure.
void CNavigation::RestartOrClose(std::uint32_t orvyPatientID)
{
    m_ending = false;
    bool started = false;
    try {
        started = Startup(orvyPatientID);
    } catch (const ExNavigation&) {
        // Logged by the start-up.
    }
    if (started || m_ending) return;
    // No patient and no screens: the program cannot go on.
    CDlgOrvMessage(MainWindow()).DoModal(MSG_STARTUP_FAILED, kErrorContinueHelp);
    if (QWidget* window = MainWindow()) window->close();
}

void CNavigation::OnPhysicianList()
{
    Guarded("OnPhysicianList", [this] { CDlgPhysicianList(m_pAppContext, MainWindow()).DoModal(); });
}

void CNavigation::OnSystemOptions()
{
    Guarded("OnSystemOptions", [this] {
        CDlgSystemOptions options(m_pAppContext, MainWindow());
        options.DoModal();
        // Views show values in the chosen units, so they are updated only when the units changed;
        // with no sender named, none is left out.
        if (options.UnitsChanged() && m_pDocument) m_pDocument->UpdateAllViews(nullptr, TRUE);
    });
}

void CNavigation::OnBackup()
{
    Guarded("OnBackup", [this] { CBackup(m_pAppContext, MainWindow()).Backup(); }, MSG_BACKUP_FAILED);
}

void CNavigation::OnRestore()
{
    // Both exception types are caught inside the guarded body, so they get the restore message
    // instead of the guard's. The program then quits through a posted event, which is handled once
    // this command has returned.
    Guarded("OnRestore", [this] {
        try {
            CRestore(m_pAppContext, MainWindow()).Restore();
        } catch (const ComError& error) {
            Log(error.Code(), "_com_error in CNavigation::OnRestore");
            CDlgOrvMessage(MainWindow()).DoModal(MSG_RESTORE_RESTART_FAILED, kErrorContinue);
            QApplication::postEvent(QApplication::instance(), new QEvent(QEvent::Quit));
        } catch (const ExNavigation& error) {
            Log(error.GetCode(), "ExNavigation in CNavigation::OnRestore");
            CDlgOrvMessage(MainWindow()).DoModal(MSG_RESTORE_RESTART_FAILED, kErrorContinue);
            QApplication::postEvent(QApplication::instance(), new QEvent(QEvent::Quit));
        }
    });
}

void CNavigation::PrintReport(int row)
{
    try {
        CFrameOrvia* frame = m_pAppContext->pMainFrame;
        if (!frame) throw ExNavigation(E_FAIL);
        // The screen lives on the stack and the view is created with its address, so the view has
        // to be destroyed before this block ends.
        CScreen screen(m_pAppContext, &c_printOnlyScreens[row]);
        // Read before the view is created, so that restore puts back the state the frame had, even
        // if it was disabled to begin with.
        const bool enabled = frame->isEnabled();
        CViewPrinted* view = frame->CreateReportView(&screen, m_pDocument.get(), false);
        const auto restore = [&] {
            frame->DestroyReportView(view, true);
            frame->setEnabled(enabled);
        };
        try {
            // The view is destroyed right afterwards, so the print command has to be finished when
            // SendCommand returns.
            platform::ui::SendCommand(platform::ui::WindowHandle(view), ID_PRINT_REPORT);
        } catch (...) {
            // Whatever stopped the print, the print view goes and the frame is usable again.
            restore();
            // Rethrown so that a ComError still reaches the outer handler and leaves as
            // ExNavigation. It also skips the restore below, so the view is destroyed only once.
            throw;
        }
        restore();
    } catch (const ComError& error) {
        Log(error.Code(), "_com_error in CNavigation::PrintReport");
        throw ExNavigation(error.Code());
    }
}
