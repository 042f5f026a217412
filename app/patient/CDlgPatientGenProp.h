#pragma once
// The general page of a patient's record (template 1036), first page of the
// patient sheet and of the new-patient wizard: the patient's identity and
// address in masked edits as long as the store keeps them, the date of birth
// in a date edit (a day: a time of day typed with it is dropped), and the
// physicians assigned to the patient (at most four) in a physician list
// with Add (1504, through the physician picker), Edit (1503, the physician's
// own record, stored at once) and Remove (1502); the same commands come from
// the list's context menu (menu 355). The page keeps assignments and
// removals itself and writes them with the record when applied, so a
// cancelled sheet leaves the patient's physicians as stored. Layout built
// in code; texts from "dialogs/1036.txt" (an edit's label under its id).
// UI thread only.
#include "app/shell/frame/AppContext.h"
#include "app/shell/sheets/COrvPropertyPage.h"
#include "VelMetaPatient/PatientInfo.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <string>
#include <vector>

class CPhysicianListBoxGrid;

class CDlgPatientGenProp : public COrvPropertyPage {
public:
    enum {
        IDD = 1036,
        IDC_PATIENT_ID = 1498,
        IDC_FIRST_NAME = 1479,
        IDC_MIDDLE_INITIAL = 1480,
        IDC_LAST_NAME = 1481,
        IDC_DATE_OF_BIRTH = 1483,
        IDC_ADDR_LINE1 = 1487,
        IDC_ADDR_LINE2 = 1488,
        IDC_CITY = 1494,
        IDC_STATE_OR_PROV = 1495,
        IDC_POSTAL_CODE = 1506,
        IDC_COUNTRY = 1496,
        IDC_PHONE = 1497,
        IDC_PHYSICIANS = 1653,
        IDC_ADD_PHYSICIAN = 1504,
        IDC_EDIT_PHYSICIAN = 1503,
        IDC_REMOVE_PHYSICIAN = 1502,
    };
    enum { IDR_CONTEXT_MENU = 355 };
    enum { ID_ADD_PHYSICIAN = 32843, ID_EDIT_PHYSICIAN = 32844, ID_DELETE_PHYSICIAN = 32845 };
    // The choice the physician picker sends.
    static constexpr unsigned kPickerNotifyId = 1037;
    // The most physicians a patient has.
    static constexpr std::size_t kMaxPhysicians = 4;
    // Strings of the program's satellite: the names of the required fields.
    static constexpr std::uint32_t IDS_FIRST_NAME = 61349;
    static constexpr std::uint32_t IDS_LAST_NAME = 61352;
    // Messages of VelUtilities' message table.
    static constexpr std::uint32_t MSG_FIELD_REQUIRED = 0x4F2F001F;
    static constexpr std::uint32_t MSG_PATIENT_DATA_REJECTED = 0x4F2F002B;
    static constexpr std::uint32_t MSG_DATE_INVALID = 0x4F2F002E;

    // Asks `patient` for IPatient and IPatientPhysicians and `systemData`
    // for IPhysicians; a missing interface leaves it empty, another failure
    // raises its COM error.
    CDlgPatientGenProp(S_APP_CONTEXT* context, IUnknown* patient, IUnknown* systemData);
    ~CDlgPatientGenProp() override;

    // Builds the controls and loads the patient's record and physicians; a
    // record that cannot be read raises its COM error. False when a control
    // cannot be made (the failure is in the error log).
    bool OnInitDialog() override;
    bool IsInitialized() const { return m_bInitialized; }

    // Stores the record and the physician changes in the patient object;
    // a failing store call is logged and raised as a COM error. Nothing
    // before the page was initialised.
    void ApplyToPatient() override;
    // 0 when the entries are acceptable, else the failure code (E_FAIL for
    // a date of birth that is no date, told at once).
    int ValidatePage() override;
    // Tells why the last ValidatePage failed and focuses the field.
    void ShowValidationError() override;
    int GetHelpId() override { return IDD; }

    // The record as entered (as stored when the page was never shown) into
    // `record` (its strings the caller's), and the physicians as assigned
    // now into `otherPatient`. Failures are logged.
    void CopyPatientInfo(VELMETAPATIENTLib::_S_PATIENT_INFO* record, IUnknown* otherPatient);

    void OnClickAdd();
    void OnClickEdit();
    void OnClickRemove();

    CPhysicianListBoxGrid* Grid() const { return m_pGrid; }
    // The physicians as the page holds them, in the order assigned.
    const std::vector<std::uint32_t>& AssignedPhysicians() const { return m_assigned; }

protected:
    // The picker's choice, the list's notifications and its menu's commands.
    bool event(QEvent* event) override;

private:
    bool BuildLayout();
    void LoadControls();
    // The record from the controls (strings owned by the caller).
    void BuildRecord(VELMETAPATIENTLib::_S_PATIENT_INFO& record) const;
    // The stored assignments; empty (logged) when they cannot be read.
    std::vector<std::uint32_t> StoredPhysicians(const char* context) const;
    // Refills the list from the page's assignments, selecting `selectId`
    // (else row 1), and sets the buttons' states.
    void FillList(std::uint32_t selectId);
    void SetButtonStates();

    S_APP_CONTEXT* m_pAppContext;
    platform::com::ComPtr<VELMETAPATIENTLib::IPatient> m_pPatient;
    platform::com::ComPtr<VELMETAPATIENTLib::IPatientPhysicians> m_pPatientPhysicians;
    platform::com::ComPtr<VELORVIADATALib::IPhysicians> m_pPhysicians;
    std::uint32_t m_orvyPatientID = 0;
    bool m_bInitialized = false;
    HRESULT m_lastValidation = S_OK;
    // What kept the last validation from the database (platform::db::causeOf); 0 none.
    DWORD m_validationCause = 0;
    VELMETAPATIENTLib::_S_PATIENT_INFO_VALIDATION m_validation{};
    std::vector<std::uint32_t> m_stored;   // the assignments as read
    std::vector<std::uint32_t> m_assigned; // the assignments as edited
    CPhysicianListBoxGrid* m_pGrid = nullptr;
};
