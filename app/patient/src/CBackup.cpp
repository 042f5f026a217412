/*
 * Lets the user choose where a database backup goes and then has the backup object write it.
 * Backup drives the whole run: SelectBackupFile proposes a name and the last stored folder, and
 * only a confirmed choice leads on to BackupDatabase. Cancelling ends quietly, while a failure
 * before or during the backup is told to the user.
 */
#include "app/patient/CBackup.h"

#include "app/patient/ApplyAppLocale.h"
#include "app/patient/CBackupRestore.h"
#include "app/patient/CDlgBackup.h"
#include "app/patient/DoFileDialogModal.h"
#include "app/patient/FolderOfPath.h"
#include "app/patient/RepaintBeforeWork.h"
#include "app/patient/StepCause.h"
#include "app/patient/StoreChosenFolder.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/NotStored.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Bstr.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"

using platform::com::Bstr;
using platform::com::CheckHr;
using platform::com::ComError;

namespace {

// Error, Continue.
constexpr std::uint32_t kErrorContinue = CDlgOrvMessage::DLG_ICON_ERROR | CDlgOrvMessage::DLG_CONTINUE;

} // namespace

CBackup::CBackup(S_APP_CONTEXT* context, QWidget* mainWindow)
    : m_pAppContext(context), m_pMainWindow(mainWindow),
      m_pSysConfig(CreateWithAppLocale<VELORVIADATALib::ISysConfig>(context, VELORVIADATALib::CLSID_CoOrviaData)),
      m_pBackup(CreateWithAppLocale<VELORVIADATALib::IBackup>(context, VELORVIADATALib::CLSID_CoBackupRestore))
{}

CBackup::~CBackup() = default;

// Returns true only when the user confirmed; path is then the full file name. False covers both a
// cancelled dialog and a failure already reported here, so the caller has nothing more to say.
bool CBackup::SelectBackupFile(std::string& path)
{
    try {
        Bstr extension, description;
        CheckHr(m_pBackup->GetBackupFilterFileInfo(extension.GetAddress(), description.GetAddress()),
                "GetBackupFilterFileInfo failed");
        const std::string ext = extension.ToUtf8(), descr = description.ToUtf8();
        std::string fileName, filter;
        CBackupRestore::FileNameAndFilter(ext, descr, fileName, filter);
        // With OFN_OVERWRITEPROMPT the dialog itself asks before an existing file is chosen, so
        // Backup does not ask again.
        CDlgBackup dialog(m_pAppContext, m_pMainWindow, QString::fromStdString(ext), QString::fromStdString(fileName),
                          QString::fromStdString(filter),
                          platform::ui::OFN_HIDEREADONLY | platform::ui::OFN_OVERWRITEPROMPT);
        Bstr folder;
        CheckHr(m_pSysConfig->GetBackupDirectory(folder.GetAddress()), "GetBackupDirectory failed");
        dialog.SetInitialFolder(QString::fromStdString(folder.ToUtf8()));
        // Cancel leaves before StoreChosenFolder, so the stored folder stays as it was.
        if (DoFileDialogModal(dialog) != platform::ui::IDOK) return false;
        path = dialog.GetPathName().toStdString();
        // Stored before the backup runs: the next dialog starts in this folder even if
        // BackupDatabase then fails.
        StoreChosenFolder(m_pAppContext, *m_pSysConfig.Get(), &VELORVIADATALib::ISysConfig::PutBackupDirectory, path,
                          "PutBackupDirectory");
        return true;
    } catch (const ComError& error) {
        // Told, not only logged: the user asked for a backup and gets none.
        LogError(error.Code(), "_com_error in CBackup::SelectBackupFile",
                 m_pAppContext ? m_pAppContext->hErrorModule : nullptr);
        CDlgOrvMessage(m_pMainWindow).DoModal(MSG_BACKUP_FAILED, kErrorContinue);
        return false;
    }
}

void CBackup::Backup()
{
    std::string path;
    if (!SelectBackupFile(path)) return;
    // Control does not come back here until BackupDatabase is done, so the main window is redrawn
    // first, now that the file dialog has closed.
    RepaintBeforeWork(m_pMainWindow);
    platform::ui::CWaitCursor wait;
    // Must exist before the call it watches, as StepCause works out the reason from it together
    // with the result code.
    const platform::db::FailureWatch watch;
    const HRESULT hr = m_pBackup->BackupDatabase(Bstr(path).Get());
    if (SUCCEEDED(hr)) return;
    // The cause is tied to the target folder as a place being written to.
    not_stored::Tell(m_pMainWindow, not_stored::What::Backup, PlaceCause(StepCause(watch, hr), FolderOfPath(path), Use::Written));
}
