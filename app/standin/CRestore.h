#pragma once
// Stand-in for the database restore until it is built: the real one asks for
// a backup file, shuts navigation down, puts the backup in place of the
// database and starts navigation again.
#include "app/shell/frame/AppContext.h"

class QWidget;

class CRestore {
public:
    CRestore(S_APP_CONTEXT* context, QWidget* mainWindow);

    // Shows that the function is not available yet over the main window.
    // Restores nothing, so navigation is neither shut down nor restarted:
    // the open patient and its screens stay as they are.
    void Restore();

private:
    S_APP_CONTEXT* m_pAppContext;
    QWidget* m_pMainWindow;
};
