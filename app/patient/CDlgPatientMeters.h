#pragma once
// The meters page of a patient's record (template 1045), sixth page of the
// patient sheet and not part of the new-patient wizard: the patient's meters
// by the names the user gave them (list 1648, sorted, context menu 357), Add
// (1614, by connecting to the meter), Rename (1615, also a double click) and
// Remove (1616). A patient has at most three meters. Unlike the other pages
// every change is saved at once, so Cancel on the sheet undoes none of them;
// a change the store refuses or cannot save is told and the list shows the
// patient's meters again. Runs as a meter operation of its own for the
// connection's sake. Layout built in code; texts from "dialogs/1045.txt".
// UI thread only.
#include "app/meter/CMeterOperation.h"
#include "app/shell/frame/AppContext.h"
#include "app/shell/sheets/COrvPropertyPage.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <string>
#include <vector>

class CAppListBoxGrid;

class CDlgPatientMeters : public COrvPropertyPage, public CMeterOperation {
public:
    enum {
        IDD = 1045,
        IDC_METERS = 1648,
        IDC_ADD = 1614,
        IDC_RENAME = 1615,
        IDC_REMOVE = 1616,
        IDR_CONTEXT_MENU = 357,
        ID_ADD_PATIENT_METER = 32848,
        ID_RENAME_PATIENT_METER = 32849,
        ID_DELETE_PATIENT_METER = 32850,
    };
    static constexpr std::uint32_t IDS_METER_COLUMNS = 61365; // title TAB width
    static constexpr std::size_t kMaxMeters = 3;
    static constexpr std::uint32_t MSG_CONFIRM_DELETE_PATIENT_METER = 0x4F2F0006;
    static constexpr std::uint32_t MSG_METER_NAME_INVALID = 0x4F2F0021;

    // Asks `patient` for IPatientMeters and IMetaPatient; a missing interface
    // leaves it empty, another failure raises its COM error.
    CDlgPatientMeters(S_APP_CONTEXT* context, IUnknown* patient);
    ~CDlgPatientMeters() override;

    // Builds the list and the buttons and fills the list; a failing read is
    // logged and leaves the list empty. False when a control cannot be made (logged).
    bool OnInitDialog() override;
    // The meters (as the patient holds them) into the other patient object;
    // failures are logged.
    void CopyToPatient(platform::com::ComPtr<IUnknown> patient) override;
    int GetHelpId() override { return IDD; }

    // The page takes part in no connection steps of its own.
    bool OnConnected(CMeterConnection* connection, IUnknown* patient) override;
    HRESULT DoOperation(VELMETERLib::IConnection* meter, std::int32_t step) override;

    void OnClickAddButton();
    void OnClickRenameButton();
    void OnClickRemoveButton();

    CAppListBoxGrid* List() const { return m_pList; }

protected:
    // The list's selection and double-click notifications and its context menu's commands.
    bool event(QEvent* event) override;

private:
    bool BuildLayout();
    // Refills the list from the patient's meters; a failing read is logged.
    void FillList();
    void SetButtonStates();
    long SelectedRow() const;
    long FindRow(const std::string& name) const;
    // A failed change: logged, "Unexpected Error" told, the list refilled.
    void ChangeFailed(HRESULT hr, const char* context);
    // Stores the page's change of the meters at once. A store that fails is
    // logged and told with its cause, and the patient is read again as
    // stored (nothing of the change left for the sheet's OK), the list
    // refilled; false then.
    bool StoreChange(const char* context);
    // A change the database refused for `cause`: told, the patient read
    // again as stored (a failure to read logged with `context`), the list refilled.
    void NotStored(DWORD cause, const char* context);

    platform::com::ComPtr<VELMETAPATIENTLib::IPatientMeters> m_pMeters;
    platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatient> m_pPatient;
    CAppListBoxGrid* m_pList = nullptr;
};
