#pragma once
// The restore dialog: the program's open dialog with the name and type fixed
// to the database's backup file; the user chooses only the folder.
#include "app/patient/CDlgFileOpen.h"

class CDlgRestore : public CDlgFileOpen {
public:
    using CDlgFileOpen::CDlgFileOpen;

protected:
    BOOL OnInitDialog() override;
};
