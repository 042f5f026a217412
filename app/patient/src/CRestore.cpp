/*
 * Lets the user choose a backup file and replaces the database with it through the IRestore
 * object. Restore works around a running navigation: it shuts it down, restores and starts it
 * again. RestoreAtStart leaves navigation alone and returns the outcome to its caller. When the
 * restore fails, both work out the cause, call RevertDatabase and let TellFailure choose the
 * message.
 */
#include "app/patient/CRestore.h"

#include "app/patient/ApplyAppLocale.h"
#include "app/patient/CBackupRestore.h"
#include "app/patient/CDlgRestore.h"
#include "app/patient/DoFileDialogModal.h"
#include "app/patient/RepaintBeforeWork.h"
#include "app/patient/StepCause.h"
#include "app/shell/navigation/CNavigation.h"
#include "app/shell/navigation/ExNavigation.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/NotStored.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Bstr.h"
#include "platform/sys/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"

#include <optional>

using platform::com::Bstr;
using platform::com::CheckHr;
using platform::com::ComError;

namespace {

constexpr std::uint32_t MSG_CONFIRM_RESTORE = 0x4F2F000E;
// Yes, No.
constexpr std::uint32_t kYesNo = CDlgOrvMessage::DLG_YES | CDlgOrvMessage::DLG_NO;
// Error, Continue.
constexpr std::uint32_t kErrorContinue = CDlgOrvMessage::DLG_ICON_ERROR | CDlgOrvMessage::DLG_CONTINUE;

} // namespace

CRestore::CRestore(S_APP_CONTEXT* context, QWidget* mainWindow)
    : m_pAppContext(context), m_pMainWindow(mainWindow),
      m_pRestore(CreateWithAppLocale<VELORVIADATALib::IRestore>(context, VELORVIADATALib::CLSID_CoBackupRestore))
{}

CRestore::~CRestore() = default;

// Writes path only when it returns true, which takes both a chosen file and a yes to the
// confirmation.
bool CRestore::SelectRestoreFile(std::string& path)
{
    try {
        // Answering no to the confirmation goes round again and opens a new file dialog;
        // cancelling the file dialog is the way out.
        for (;;) {
            Bstr extension, description;
            CheckHr(m_pRestore->GetRestoreFilterFileInfo(extension.GetAddress(), description.GetAddress()),
                    "GetRestoreFilterFileInfo failed");
            const std::string ext = extension.ToUtf8(), descr = description.ToUtf8();
            std::string fileName, filter;
            CBackupRestore::FileNameAndFilter(ext, descr, fileName, filter);
            CDlgRestore dialog(m_pAppContext, m_pMainWindow, QString::fromStdString(ext),
                               QString::fromStdString(fileName), QString::fromStdString(filter),
                               platform::ui::OFN_HIDEREADONLY | platform::ui::OFN_OVERWRITEPROMPT);
            auto config =
                CreateWithAppLocale<VELORVIADATALib::ISysConfig>(m_pAppContext, VELORVIADATALib::CLSID_CoOrviaData);
            Bstr folder;
            CheckHr(config->GetBackupDirectory(folder.GetAddress()), "GetBackupDirectory failed");
            dialog.SetInitialFolder(QString::fromStdString(folder.ToUtf8()));
            if (DoFileDialogModal(dialog) != platform::ui::IDOK) return false;
            // No is the default answer, since a yes lets the callers replace the current database.
            if (CDlgOrvMessage(m_pMainWindow).DoModal(MSG_CONFIRM_RESTORE, kYesNo | CDlgOrvMessage::DLG_DEFAULT_NO) == CDlgOrvMessage::kYes) {
                path = dialog.GetPathName().toStdString();
                return true;
            }
        }
    } catch (const ComError& error) {
        // Nothing is touched yet: told and logged, the database stays.
        LogError(error.Code(), "_com_error in CRestore::SelectRestoreFile",
                 m_pAppContext ? m_pAppContext->hErrorModule : nullptr);
        CDlgOrvMessage(m_pMainWindow).DoModal(MSG_RESTORE_FAILED, kErrorContinue);
        // The same answer as for a cancel: the failure has been told here, so the callers just
        // stop.
        return false;
    }
}

bool CRestore::RestoreAtStart()
{
    std::string path;
    if (!SelectRestoreFile(path)) return false;
    RepaintBeforeWork(m_pMainWindow);
    HRESULT failure = S_OK;
    // Made before the restore so that it spans the call; StepCause receives it together with the
    // result.
    const platform::db::FailureWatch watch;
    {
        // The block ends the wait cursor before a failure message can be shown.
        platform::ui::CWaitCursor wait;
        failure = m_pRestore->RestoreDatabase(Bstr(path).Get());
    }
    if (SUCCEEDED(failure)) return true;
    // Worked out before RevertDatabase runs, so that the cause told is that of the restore and not
    // of the revert.
    const DWORD cause = PlaceCause(StepCause(watch, failure), path, Use::Read);
    LogError(failure, "RestoreDatabase failed in CRestore::RestoreAtStart",
             m_pAppContext ? m_pAppContext->hErrorModule : nullptr);
    // The store has put the previous database back already; this opens it
    // should that have failed. Whether it reads is asked again by the caller.
    const HRESULT reverted = m_pRestore->RevertDatabase();
    // A failed revert is logged and passed to TellFailure, but the method returns false either
    // way.
    if (FAILED(reverted))
        LogError(reverted, "RevertDatabase failed in CRestore::RestoreAtStart",
                 m_pAppContext ? m_pAppContext->hErrorModule : nullptr);
    TellFailure(cause, reverted);
    return false;
}

void CRestore::TellFailure(DWORD cause, HRESULT reverted)
{
    // A revert that did not complete leaves the data before the restore in
    // the kept file, which is named: the clinic is never told they stay in
    // place when they do not.
    const std::string kept = FAILED(reverted) ? CBackupRestore::KeptDatabasePath() : std::string();
    // After a successful revert the name is empty, so the message with the cause is given. The
    // kept file is named only if the revert failed and the file is found on disk.
    if (!kept.empty() && platform::sys::FileExists(kept))
        CDlgOrvMessage(m_pMainWindow).DoModal(MSG_RESTORE_NOT_REVERTED, kErrorContinue, {kept});
    else
        not_stored::Tell(m_pMainWindow, not_stored::What::Restore, cause);
}

void CRestore::RestartNavigation()
{
    CNavigation* navigation = m_pAppContext ? m_pAppContext->pNavigation : nullptr;
    // Not caught in Restore, which calls this after its handlers, so it reaches Restore's caller.
    if (!navigation) throw ExNavigation(E_POINTER);
    // Navigation may be partly started here, when the restore succeeded but Startup failed. If the
    // restore itself failed, navigation was already shut down and this is a second Shutdown.
    navigation->Shutdown();
    navigation->Startup(0);
}

void CRestore::Restore()
{
    std::string path;
    if (!SelectRestoreFile(path)) return;
    RepaintBeforeWork(m_pMainWindow);
    platform::ui::CWaitCursor wait;
    HRESULT failure = S_OK;
    // Stays empty until navigation has been shut down: a failure before that did not come from
    // reading the file, and its cause is given as 0.
    std::optional<platform::db::FailureWatch> watch;
    try {
        CNavigation* navigation = m_pAppContext ? m_pAppContext->pNavigation : nullptr;
        if (!navigation) throw ExNavigation(E_POINTER);
        navigation->Shutdown();
        watch.emplace();
        CheckHr(m_pRestore->RestoreDatabase(Bstr(path).Get()), "RestoreDatabase failed");
        // Inside the try on purpose: if navigation cannot start on the restored data, the previous
        // database is brought back as after a failed restore.
        navigation->Startup(0);
        // Success ends here; what follows the handlers is the failure path.
        return;
    } catch (const ComError& error) {
        failure = error.Code();
    } catch (const ExNavigation& error) {
        failure = error.GetCode();
    }
    // The store has put the previous database back already; this opens it
    // should that have failed, or puts it back after a restore whose
    // start-up failed. A failure here goes on to navigation once told.
    const DWORD cause = watch ? PlaceCause(StepCause(*watch, failure), path, Use::Read) : 0;
    const HRESULT reverted = m_pRestore->RevertDatabase();
    TellFailure(cause, reverted);
    // Checked after the user has been told. A failed revert throws here, so navigation is not
    // restarted on a database that could not be brought back.
    CheckHr(reverted, "RevertDatabase failed");
    RestartNavigation();
}
