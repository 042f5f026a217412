#pragma once
// The dialog (template 1539) in which the user chooses the stored patient a
// file patient without a full name goes into: the file's first and last
// name and the folder of the file above the list of every stored patient.
// Import into the selected one after confirming (1339, ends with 3), new
// patient (1731, 4: nothing is imported for such an identity), help (1732);
// closing it is Cancel (2). No skip.
#include "app/patient/CDlgImportTarget.h"

#include <string>

class CDlgSelectPatient : public CDlgImportTarget {
public:
    enum {
        IDD = 1539,
        IDC_FIRST_NAME = 1725,
        IDC_LAST_NAME = 1727,
        IDC_FOLDER = 1357,
        IDC_GRID = 1730,
        IDC_IMPORT_INTO = 1339,
        IDC_NEW = 1731,
        IDC_HELP = 1732,
    };

    CDlgSelectPatient(S_APP_CONTEXT* context, QWidget* parent);

    // The folder of the file being imported.
    void SetImportFolder(const std::string& folder) { m_folder = folder; }

protected:
    void BuildLayout(CListBoxGrid* grid) override;
    const char* InitContext() const override { return "_com_error in CDlgSelectPatient::OnInitDialog"; }
    void reject() override;

private:
    std::string m_folder;
};
