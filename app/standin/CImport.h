#pragma once
// Stand-in for the import commands until the import dialogs are built: the
// real one reads patients from files through import filters, by hand or from
// the automatic-import folder.
#include "app/shell/frame/AppContext.h"
#include "platform/sys/WinTypes.h"

#include <cstdint>

class CDocPatient;
class QWidget;

class CImport {
public:
    CImport(S_APP_CONTEXT* context, CDocPatient* document, QWidget* mainWindow);

    // Shows that the function is not available yet over the main window;
    // imports nothing.
    void Import();
    // Silent: AutoImport shows nothing (the navigation's start-up runs it so).
    void SetSilent(BOOL silent);
    // Imports nothing; unless silent, shows that the function is not available yet.
    void AutoImport();
    // 0: no patient was imported.
    std::uint32_t GetLastImportedPatient() const;
    // Checks no folder and changes no command.
    void CheckAutoImportDirectory();

private:
    S_APP_CONTEXT* m_pAppContext;
    CDocPatient* m_pDocument;
    QWidget* m_pMainWindow;
    BOOL m_bSilent = FALSE;
};
