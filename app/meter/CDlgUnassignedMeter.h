#pragma once
// The notice that the connected meter is not one of the patient's
// (template 1006): two texts naming the patient (1159, 1158), OK (1162) to
// go on, Cancel (1161) and Help (1160).
#include "app/shell/frame/CDlgAppBase.h"
#include "platform/com/ComPtr.h"

class CDlgUnassignedMeter : public CDlgAppBase {
public:
    enum { IDD = 1006, IDC_TEXT2 = 1158, IDC_TEXT1 = 1159, IDC_HELP = 1160, IDC_CANCEL = 1161, IDC_OK = 1162 };
    enum { IDS_TEXT1 = 61247, IDS_TEXT2 = 61248 };

    CDlgUnassignedMeter(S_APP_CONTEXT* context, QWidget* parent);
    // The open patient (a reference is held).
    void SetPatient(IUnknown* patient) { m_patient = patient; }
    // IDOK or IDCANCEL; IDCANCEL too when the patient cannot be read.
    int DoModal();
    // Closing the window is Cancel.
    void reject() override;

private:
    bool OnInitDialog();

    platform::com::ComPtr<IUnknown> m_patient;
};
