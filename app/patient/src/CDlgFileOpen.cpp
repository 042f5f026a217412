/*
 * A file-open dialog with its labels and buttons worded from the application's resources. The
 * shared helpers do the work when the dialog starts; this class supplies the list of parts and
 * text ids.
 */
#include "app/patient/CDlgFileOpen.h"

#include "app/patient/AdjustFileDialogLayout.h"
#include "app/patient/FileDialogTexts.h"

CDlgFileOpen::CDlgFileOpen(S_APP_CONTEXT* context, QWidget* parent, const QString& defaultExt, const QString& fileName,
                           const QString& filter, DWORD flags)
    : CFileDialog(true, defaultExt, fileName, flags, filter, parent), m_pAppContext(context)
{
    // Done after the base constructor has taken the flags, so sizing is off even if the caller
    // asked for it.
    RemoveFlags(platform::ui::OFN_ENABLESIZING);
}

BOOL CDlgFileOpen::OnInitDialog()
{
    // The texts go in first, so the layout is adjusted with the final captions in place.
    SetControlTexts();
    AdjustFileDialogLayout(*this);
    return TRUE;
}

void CDlgFileOpen::SetControlTexts()
{
    SetFileDialogTexts(m_pAppContext, *this,
                       {{Part::FolderLabel, IDS_FILEDLG_LOOK_IN},
                        {Part::NameLabel, IDS_FILEDLG_FILE_NAME},
                        {Part::TypeLabel, IDS_FILEDLG_FILE_TYPE},
                        {Part::ReadOnlyBox, IDS_FILEDLG_READ_ONLY},
                        {Part::OkButton, IDS_FILEDLG_OPEN},
                        {Part::CancelButton, IDS_FILEDLG_CANCEL}});
}
