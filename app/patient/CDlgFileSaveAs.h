#pragma once
// The program's save dialog: the platform's file dialog in save mode with its
// labels from the program's satellite, laid out for them, at a fixed size.
// Its Save button keeps the program's caption whatever the dialog does (it
// names the button Open while a folder is chosen).
#include "app/shell/frame/AppContext.h"
#include "app/shell/frame/CImmutableTextWnd.h"
#include "platform/ui/FileDialog.h"

#include <QString>

#include <memory>

class CDlgFileSaveAs : public platform::ui::CFileDialog {
public:
    CDlgFileSaveAs(S_APP_CONTEXT* context, QWidget* parent, const QString& defaultExt, const QString& fileName,
                   const QString& filter, DWORD flags);
    ~CDlgFileSaveAs() override;

protected:
    BOOL OnInitDialog() override;
    // The folder, name and type labels and the buttons; the Save button is
    // then held to its caption.
    virtual void SetControlTexts();

    S_APP_CONTEXT* m_pAppContext;

private:
    std::unique_ptr<CImmutableTextWnd> m_wndSaveButton;
};
