/*
 * A file-save dialog with its labels and buttons worded from the application's resources, and a
 * Save button whose caption is held by a helper object. It also serves as a base: derived dialogs
 * call OnInitDialog first and then make their own changes.
 */
#include "app/patient/CDlgFileSaveAs.h"

#include "app/patient/AdjustFileDialogLayout.h"
#include "app/patient/FileDialogTexts.h"

#include <QAbstractButton>

CDlgFileSaveAs::CDlgFileSaveAs(S_APP_CONTEXT* context, QWidget* parent, const QString& defaultExt,
                               const QString& fileName, const QString& filter, DWORD flags)
    : CFileDialog(false, defaultExt, fileName, flags, filter, parent), m_pAppContext(context)
{
    // Removes the sizing flag even when the caller passed it in.
    RemoveFlags(platform::ui::OFN_ENABLESIZING);
}

CDlgFileSaveAs::~CDlgFileSaveAs() = default;

BOOL CDlgFileSaveAs::OnInitDialog()
{
    SetControlTexts();
    AdjustFileDialogLayout(*this);
    return TRUE;
}

void CDlgFileSaveAs::SetControlTexts()
{
    SetFileDialogTexts(m_pAppContext, *this,
                       {{Part::FolderLabel, IDS_FILEDLG_SAVE_IN},
                        {Part::NameLabel, IDS_FILEDLG_FILE_NAME},
                        {Part::TypeLabel, IDS_FILEDLG_FILE_TYPE},
                        {Part::OkButton, IDS_FILEDLG_SAVE},
                        {Part::CancelButton, IDS_FILEDLG_CANCEL}});
    // Has to follow SetFileDialogTexts, because the helper is given the caption the button bears
    // at this moment. If the part is missing or is not a button, no helper is made.
    if (auto* save = qobject_cast<QAbstractButton*>(PartWidget(Part::OkButton))) {
        m_wndSaveButton = std::make_unique<CImmutableTextWnd>(save->text());
        // The helper is kept as a member so that it outlives this call and stays attached while
        // the dialog runs.
        m_wndSaveButton->SubclassButton(save);
    }
}
