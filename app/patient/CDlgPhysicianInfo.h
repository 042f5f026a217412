#pragma once
// The physician record dialog (template 1038): creates or edits one physician.
// Twelve masked edits, one per text of the record, each taking at most as
// many characters as the catalogue stores; OK (1513) has the catalogue check
// the entries and keeps the user in the dialog until it accepts them, Cancel
// (1514), Help (1515). The caller stores the record it gets back. Layout
// built in code; texts from "dialogs/1038.txt" (an edit's label under the
// edit's id) and strings 61349, 61352, 61383, 61384 and 61389 of the
// program's satellite. UI thread only.
#include "app/shell/frame/CDlgAppBase.h"
#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <string>

namespace platform::ui {
class ControlSite;
}

class CDlgPhysicianInfo : public CDlgAppBase {
public:
    enum {
        IDD = 1038,
        IDC_TITLE = 1524,
        IDC_FIRST_NAME = 1521,
        IDC_LAST_NAME = 1522,
        IDC_ADDR_LINE1 = 1537,
        IDC_ADDR_LINE2 = 1536,
        IDC_CITY = 1535,
        IDC_STATE_OR_PROV = 1534,
        IDC_POSTAL_CODE = 1533,
        IDC_PHONE = 1499,
        IDC_EMERG_PHONE = 1500,
        IDC_FAX = 1502,
        IDC_EMAIL = 1532,
        IDC_OK = 1513,
        IDC_CANCEL = 1514,
        IDC_HELP = 1515,
    };
    // Strings of the program's satellite: the names of the required fields,
    // the window titles for a new and an edited physician, the title preset.
    static constexpr std::uint32_t IDS_FIRST_NAME = 61349;
    static constexpr std::uint32_t IDS_LAST_NAME = 61352;
    static constexpr std::uint32_t IDS_NEW_PHYSICIAN = 61383;
    static constexpr std::uint32_t IDS_EDIT_PHYSICIAN = 61384;
    static constexpr std::uint32_t IDS_TITLE_PRESET = 61389;
    // Messages of VelUtilities' message table.
    static constexpr std::uint32_t MSG_FIELD_REQUIRED = 0x4F2F001F;
    static constexpr std::uint32_t MSG_PHYSICIAN_DATA_REJECTED = 0x4F2F002C;

    // `catalogue`: the system data store the entries are checked against
    // (asked for IPhysicians on OK).
    CDlgPhysicianInfo(S_APP_CONTEXT* context, QWidget* parent, IUnknown* catalogue);
    ~CDlgPhysicianInfo() override;

    // false (the default): a new physician; true: editing the record given.
    void SetEditMode(bool edit) { m_bEditMode = edit; }
    // A new physician's dialog shows the record's texts too: what the clinic
    // typed before a store that failed, to try again.
    void ShowRecordTexts() { m_bRecordTexts = true; }
    // The caller's record: shown in edit mode, filled on OK (its id kept).
    void SetPhysicianRecord(VELORVIADATALib::_S_PHYSICIAN_INFO* record) { m_pRecord = record; }

    // Builds and runs the dialog: IDOK or IDCANCEL; -1 when a control cannot
    // be made (the failure is in the error log).
    int DoModal();
    // Builds the controls and loads them from the record or the presets.
    bool OnInitDialog();
    // Has the catalogue check the entries; closes with IDOK when it accepts them.
    void OnOK();

protected:
    // Closing the window, and Escape, is Cancel.
    void reject() override;

private:
    bool BuildLayout();
    void LoadControls();
    // The entries as a new record (strings owned by the caller).
    void ReadControls(VELORVIADATALib::_S_PHYSICIAN_INFO& record) const;

    platform::com::ComPtr<IUnknown> m_pCatalogue;
    VELORVIADATALib::_S_PHYSICIAN_INFO* m_pRecord = nullptr;
    bool m_bEditMode = false;
    bool m_bRecordTexts = false;
};
