#pragma once
// Stand-in for the patient list until it is built in full: the stored
// patients in a list-box grid (last name, first name, middle initial, date
// of birth), sorted by name in the locale comparison without regard to case
// or character width, then by date of birth, earlier first; equal patients
// keep the store's order. New (1148) makes a patient with the patient
// document's new-patient editor and selects it in the list; Open (1448) or a
// double click ends the dialog with 3 for the selected patient; Cancel (1449)
// ends it with IDCANCEL while a patient is open, else with 4 (the program
// ends). Rows the store cannot read are left out and counted in a warning;
// a list that cannot be read at all is an error message and an empty list,
// so New and Exit still work. Searching, editing, deleting, the patient's
// details and help are left out. Texts: "dialogs/1022.txt" and strings 61337 (column titles and
// widths), 61381 and 61382 (the cancel button's caption without and with an
// open patient) of the program's satellite.
#include "app/shell/frame/CDlgAppBase.h"
#include "app/shell/views/RecordHolder.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDocPatient;
class CListBoxGrid;
class QPushButton;

class CDlgPatientList : public CDlgAppBase {
public:
    enum {
        IDD = 1022,
        IDC_GRID = 1433,
        IDC_ADD = 1148,
        IDC_OPEN = 1448,
        IDC_CANCEL = 1449,
    };
    // Dialog results besides IDCANCEL (2).
    static constexpr int kOpenPatient = 3;
    static constexpr int kEndProgram = 4;
    // Strings of the program's satellite.
    static constexpr std::uint32_t IDS_PATIENT_COLUMNS = 61337;
    static constexpr std::uint32_t IDS_EXIT = 61381;
    static constexpr std::uint32_t IDS_CANCEL = 61382;
    // Messages of VelUtilities' message table: some patients could not be
    // read (%1 their number), the list could not be read at all.
    static constexpr std::uint32_t MSG_PATIENTS_UNREADABLE = 0x4F2F0060;
    static constexpr std::uint32_t MSG_PATIENT_LIST_FAILED = 0x4F2F0061;

    // The open patient is the document of the main window's active view (the
    // navigation's open patient); none before a patient has been chosen.
    CDlgPatientList(S_APP_CONTEXT* context, QWidget* parent);
    ~CDlgPatientList() override;

    // Reads the patients and runs the dialog modally: 3, IDCANCEL or 4.
    // Patients that could not be read, or a list that could not be read at
    // all, are told in a message before the list shows.
    int DoModal();
    // The selected patient's orvyPatientID; 0 when none is selected.
    std::uint32_t GetSelectedPatient() const { return m_selectedId; }

protected:
    bool event(QEvent* event) override;
    // Closing the window is Cancel.
    void reject() override;

private:
    // Builds the controls and reads the patients into them; the message to
    // show first (0: none) and the number of patients left out.
    std::uint32_t OnInitDialog(std::int16_t& unreadable);
    // Creates the patient list object and reads every patient it can; the
    // number of stored patients it could not read. Raises ComError.
    std::int16_t ReadPatients();
    void BuildLayout();
    // The grid's columns from string 61337: title TAB width, pair after pair.
    void AddColumns();
    // Refills the grid from the list and selects its first row.
    void InitializeListItems();
    // Inserts a copy of the record after the patients that sort with or before it.
    void Insert(const _S_PATIENT_INFO& record);
    void SelectPatient(std::uint32_t orvyPatientID);
    // Takes the grid's selection as the selected patient; Open follows it.
    void OnSelectionChanged();
    void OnClickAdd();
    void OnClickOpen();
    void OnCancel();
    // One grid row: last, first, middle initial, short date of birth.
    std::string RowText(const _S_PATIENT_INFO& record) const;
    std::string String(std::uint32_t id) const;

    platform::com::ComPtr<VELMETAPATIENTLib::IAllPatients> m_pAllPatients;
    std::vector<std::unique_ptr<CPatientInfoHolder>> m_patients; // sorted
    std::uint32_t m_selectedId = 0;
    bool m_patientOpen = false; // a patient was open when the dialog started
    CListBoxGrid* m_grid = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_cancel = nullptr;
};
