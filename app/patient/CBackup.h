#pragma once
// The backup command: the user chooses the folder of the backup file (its
// name is the database's with the backup extension) and the system data
// store copies the open database there. Failures are told to the user; the
// database in use is never touched.
#include "app/shell/frame/AppContext.h"
#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/ComPtr.h"

#include <string>

class QWidget;

class CBackup {
public:
    // Creates the system configuration and the backup object with the
    // application locale; failures are thrown as ComError.
    CBackup(S_APP_CONTEXT* context, QWidget* mainWindow);
    virtual ~CBackup();
    CBackup(const CBackup&) = delete;
    CBackup& operator=(const CBackup&) = delete;

    // True with the full path chosen; the folder is remembered. False when
    // the user cancels, or after a failure, which is logged and told.
    bool SelectBackupFile(std::string& path);
    void Backup();

private:
    S_APP_CONTEXT* m_pAppContext;
    QWidget* m_pMainWindow;
    platform::com::ComPtr<VELORVIADATALib::ISysConfig> m_pSysConfig;
    platform::com::ComPtr<VELORVIADATALib::IBackup> m_pBackup;
};
