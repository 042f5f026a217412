#pragma once
// The small patient dialog that stands in for the patient sheet and the
// new-patient wizard: patient ID, first name, middle initial, last name and
// date of birth (YYYY-MM-DD; empty for none) of one patient object. OK puts
// the record into the patient through IPatient::PutPatientInfo and closes;
// a refused record keeps the dialog open with the refusal's text shown and
// the patient unchanged. The address fields pass through as they were read.
//
// Controls are named by the ids of the patient page's template 1036 (1498,
// 1479, 1480, 1481, 1483), the buttons IDOK and IDCANCEL, the refusal's text
// "error"; their texts come from "dialogs/1036.txt" of the program's
// satellite (a field's label under the field's id, the caption under 1036),
// the refusals' texts from the context's message module.
#include "app/shell/frame/AppContext.h"
#include "app/shell/frame/CDlgAppBase.h"
#include "app/shell/views/RecordHolder.h"
#include "VelMetaPatient/ProfileInterfaces.h"

#include <cstdint>
#include <map>
#include <string>

class QLabel;
class QLineEdit;

class CDlgPatientIdentity : public CDlgAppBase {
public:
    static constexpr unsigned kTemplateId = 1036;
    enum ControlId : std::uint32_t {
        IDC_PATIENT_ID = 1498,
        IDC_FIRST_NAME = 1479,
        IDC_MIDDLE_INITIAL = 1480,
        IDC_LAST_NAME = 1481,
        IDC_DATE_OF_BIRTH = 1483,
    };

    // Shows the record `patient` holds now; a new patient (identifier 0) gets
    // today's date as its date of birth. An empty caption takes the template's.
    // Reading the record raises its failure as a COM error.
    CDlgPatientIdentity(S_APP_CONTEXT* context, VELMETAPATIENTLib::IPatient* patient, const std::string& caption,
                        QWidget* parent = nullptr);

private:
    // OK: stores the fields, or shows why they were refused.
    void OnOK();
    // The record to store from the fields; false with the refusal shown when
    // the date of birth is no date of the calendar or lies after today.
    bool BuildRecord(_S_PATIENT_INFO& record);
    // Shows the text the message module has for `code` (a message's body, a
    // result code's line, else the code in hex); for a store's refusal, the
    // labels of the fields the store marks follow on the next line.
    void ShowRefusal(HRESULT code, const _S_PATIENT_INFO& record);
    QLineEdit* AddField(class QFormLayout* form, ControlId id, BSTR value);

    VELMETAPATIENTLib::IPatient* m_pPatient; // the caller's reference
    CPatientInfoHolder m_read;               // the record as read, for the fields not shown
    std::map<std::uint32_t, QLineEdit*> m_fields;
    QLabel* m_error = nullptr;
};
