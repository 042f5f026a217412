/*
 * A save dialog with the file name and type locked, which leaves the folder to choose.
 */
#include "app/patient/CDlgBackup.h"

BOOL CDlgBackup::OnInitDialog()
{
    if (!CDlgFileSaveAs::OnInitDialog()) return FALSE;
    SetPartEnabled(Part::NameField, false);
    SetPartEnabled(Part::TypeList, false);
    return TRUE;
}
