#pragma once
// The dialog (template 1014) in which the user chooses where a file patient
// goes when the stored patients do not settle it: the file's name and birth
// date above a list of stored patients. Import into the selected one after
// confirming (1340, ends with 3), a new patient (1342, 4), skip this patient
// (1347, 5), cancel the import (1330, 2), help (1331). A new patient the
// store would refuse as a duplicate of a listed one is told (0x4F2F002B)
// and the dialog stays open.
#include "app/patient/CDlgImportTarget.h"

class CDlgPatientMismatch : public CDlgImportTarget {
public:
    enum {
        IDD = 1014,
        IDC_NAME = 1336,
        IDC_BIRTH_DATE = 1337,
        IDC_GRID = 1645,
        IDC_IMPORT_INTO = 1340,
        IDC_NEW = 1342,
        IDC_SKIP = 1347,
        IDC_CANCEL = 1330,
        IDC_HELP = 1331,
    };
    static constexpr std::uint32_t IDS_NAME = 61259;
    static constexpr std::uint32_t MSG_PATIENT_EXISTS = 0x4F2F002B;

    CDlgPatientMismatch(S_APP_CONTEXT* context, QWidget* parent);

protected:
    void BuildLayout(CListBoxGrid* grid) override;
    const char* InitContext() const override { return "_com_error in CDlgPatientMismatch::OnInitDialog"; }
    void reject() override;

private:
    void OnClickNew();
};
