#pragma once
// The backup dialog: the program's save dialog with the name and type fixed
// to the database's backup file; the user chooses only the folder.
#include "app/patient/CDlgFileSaveAs.h"

class CDlgBackup : public CDlgFileSaveAs {
public:
    using CDlgFileSaveAs::CDlgFileSaveAs;

protected:
    BOOL OnInitDialog() override;
};
