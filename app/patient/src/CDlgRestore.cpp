#include "app/patient/CDlgRestore.h"

BOOL CDlgRestore::OnInitDialog()
{
    if (!CDlgFileOpen::OnInitDialog()) return FALSE;
    SetPartEnabled(Part::NameField, false);
    SetPartEnabled(Part::TypeList, false);
    return TRUE;
}
