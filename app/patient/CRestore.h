#pragma once
// The restore command: the user chooses a backup file of the database and
// confirms; navigation is shut down, the system data store puts the backup
// in place of the database, and navigation starts again with the start-up
// choice of patient. A failed restore is told, the previous database is put
// back and navigation restarted; a failing recovery is thrown on to
// navigation's command, which ends the program.
#include "app/shell/frame/AppContext.h"
#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/ComPtr.h"
#include "platform/sys/WinTypes.h"

#include <string>

class QWidget;

class CRestore {
public:
    // Creates the restore object with the application locale; failures are
    // thrown as ComError.
    CRestore(S_APP_CONTEXT* context, QWidget* mainWindow);
    virtual ~CRestore();
    CRestore(const CRestore&) = delete;
    CRestore& operator=(const CRestore&) = delete;

    // True with the full path of a confirmed file; No to the confirmation
    // shows the dialog again. False when the user cancels, or after a
    // failure, which is logged and told (nothing is touched then).
    bool SelectRestoreFile(std::string& path);
    void Restore();
    // Start-up on a database whose patients cannot be read, before navigation
    // runs: the chosen and confirmed backup is put in place of the database.
    // True when it was; false when the user cancelled, or after a failure,
    // which is logged and told (the store keeps or puts back the file it had).
    bool RestoreAtStart();

private:
    // Shuts navigation down and starts it again with no patient given.
    void RestartNavigation();
    // Tells a failed restore after the revert that followed it: where the
    // data before it are kept when the revert failed and left them aside,
    // else the failure with its cause (not_stored::Tell).
    void TellFailure(DWORD cause, HRESULT reverted);

    S_APP_CONTEXT* m_pAppContext;
    QWidget* m_pMainWindow;
    platform::com::ComPtr<VELORVIADATALib::IRestore> m_pRestore;
};
