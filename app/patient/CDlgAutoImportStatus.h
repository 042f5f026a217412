#pragma once
// The small modeless window (template 1540) that tells the user what the
// automatic import is doing: one text (1734), shown centred over the main
// window and repainted at once whenever the text changes. It goes with the
// object.
#include "app/shell/frame/CDlgAppBase.h"

#include <string>

class CDlgAutoImportStatus : public CDlgAppBase {
public:
    enum { IDD = 1540, IDC_STATUS = 1734 };

    CDlgAutoImportStatus(S_APP_CONTEXT* context, QWidget* mainWindow);
    ~CDlgAutoImportStatus() override;

    // Builds the window, centres it over the main window and shows it.
    void Show();
    bool IsShown() const { return m_shown; }
    void SetStatusText(const std::string& text);

private:
    QWidget* m_text = nullptr;
    bool m_shown = false;
};
