#pragma once
// The dialog that names a meter being added to the patient (template 1007):
// the name edit (1173, 40 characters), the names of the patient's meters
// (list 1172), OK (1167) which accepts a name that is not blank and not
// taken, Cancel (1168) and Help (1169).
#include "app/shell/frame/CDlgAppBase.h"
#include "platform/com/ComPtr.h"

#include <string>

class CListBoxGrid;

class CDlgAddMeter : public CDlgAppBase {
public:
    enum { IDD = 1007, IDC_OK = 1167, IDC_CANCEL = 1168, IDC_HELP = 1169, IDC_METERS = 1172, IDC_NAME = 1173 };
    enum { IDS_METER_NAME = 61366 };

    CDlgAddMeter(S_APP_CONTEXT* context, QWidget* parent);
    // The open patient (a reference is held).
    void SetPatient(IUnknown* patient) { m_patient = patient; }
    // IDOK with an accepted name, or IDCANCEL; IDCANCEL too when the patient cannot be read.
    int DoModal();
    // Closing the window is Cancel.
    void reject() override;
    std::string GetMeterName() const { return m_name; }
    // The name shown in the edit when the dialog opens (what was typed
    // before a refused store); empty by default.
    void SetMeterName(const std::string& name) { m_name = name; }

    // The OK button's check: ends with IDOK when the name is accepted,
    // otherwise tells why and stays open.
    void OnOK();

private:
    bool OnInitDialog();

    platform::com::ComPtr<IUnknown> m_patient;
    std::string m_name;
    CListBoxGrid* m_list = nullptr;
};
