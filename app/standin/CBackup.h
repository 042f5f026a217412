#pragma once
// Stand-in for the database backup until it is built: the real one asks for
// the backup file and copies the open database into it.
#include "app/shell/frame/AppContext.h"

class QWidget;

class CBackup {
public:
    CBackup(S_APP_CONTEXT* context, QWidget* mainWindow);

    // Shows that the function is not available yet over the main window;
    // writes no file.
    void Backup();

private:
    S_APP_CONTEXT* m_pAppContext;
    QWidget* m_pMainWindow;
};
