#pragma once
// The dialog that renames one of the patient's meters (template 1046): the
// name edit (1624, 40 characters) showing the current name, OK (1626) which
// accepts any name that is not blank, Cancel (1627) and Help (1628). Whether
// the new name is free among the patient's meters is the caller's check.
#include "app/shell/frame/CDlgAppBase.h"

#include <string>

class CDlgEditMeterName : public CDlgAppBase {
public:
    enum { IDD = 1046, IDC_NAME = 1624, IDC_OK = 1626, IDC_CANCEL = 1627, IDC_HELP = 1628 };

    CDlgEditMeterName(S_APP_CONTEXT* context, QWidget* parent);
    // The name shown for editing; set before DoModal.
    void SetMeterName(const std::string& name) { m_name = name; }
    // IDOK with a name that is not blank, or IDCANCEL.
    int DoModal();
    // Closing the window is Cancel.
    void reject() override;
    // The edited name after IDOK, as typed (leading blanks kept).
    std::string GetMeterName() const { return m_name; }

    // The OK button's check: ends with IDOK when the name is not blank,
    // otherwise tells why and stays open.
    void OnOK();

private:
    bool OnInitDialog();

    std::string m_name;
};
