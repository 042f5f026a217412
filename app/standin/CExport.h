#pragma once
// Stand-in for the export command until the export dialogs are built: the
// real one writes the open patient to a file through an export filter.
#include "app/shell/frame/AppContext.h"

class CDocPatient;
class QWidget;

class CExport {
public:
    CExport(S_APP_CONTEXT* context, CDocPatient* document, QWidget* mainWindow);

    // Shows that the function is not available yet over the main window;
    // writes nothing.
    void Export();

private:
    S_APP_CONTEXT* m_pAppContext;
    CDocPatient* m_pDocument;
    QWidget* m_pMainWindow;
};
