#pragma once
// The program's open dialog: the platform's file dialog in open mode with its
// labels from the program's satellite, laid out for them, at a fixed size.
#include "app/shell/frame/AppContext.h"
#include "platform/ui/FileDialog.h"

#include <QString>

class CDlgFileOpen : public platform::ui::CFileDialog {
public:
    CDlgFileOpen(S_APP_CONTEXT* context, QWidget* parent, const QString& defaultExt, const QString& fileName,
                 const QString& filter, DWORD flags);

protected:
    BOOL OnInitDialog() override;
    // The folder, name and type labels, the read-only box and the buttons.
    virtual void SetControlTexts();

    S_APP_CONTEXT* m_pAppContext;
};
