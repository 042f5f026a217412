#pragma once
// The patient list (template 1022) the navigation shows to choose the
// patient to open: every stored patient in a list-box grid (last name, first
// name, middle initial, date of birth), sorted by name in the application
// locale's comparison without regard to case or character width, then by
// date of birth, earlier first (equal patients keep the order they were
// added in). The open patient is selected when the list opens (else the
// first row). Typing in the search edit (1418) selects the first last name
// sorting at or after the text; the selected patient's name, ID, date of
// birth and address show below the list. Open (1448) or a double click ends
// the list with 3; New (1148) runs the new-patient wizard, Edit (1147) the
// patient information sheet, Delete (1146) deletes the patient after a Yes
// to a question that names them;
// the context menu (358) offers the same. Cancel (1449) ends it with
// IDCANCEL while a patient is open, else with 4 (the program ends); its
// caption says which. Open, Edit and Delete are off while no patient is
// selected (brought up to date by the idle pass). A failing store call is
// written to the error log and leaves the list as it was; a delete that
// fails is also told in a message. Layout built in
// code; texts from "dialogs/1022.txt". UI thread only.
#include "app/shell/frame/CDlgAppBase.h"
#include "app/shell/views/RecordHolder.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/IdlePass.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAppListBoxGrid;
class CDocPatient;

class CDlgPatientList : public CDlgAppBase, public platform::ui::IdleHandler {
public:
    enum {
        IDD = 1022,
        IDC_SEARCH = 1418,
        IDC_GRID = 1433,
        IDC_ADD = 1148,
        IDC_EDIT = 1147,
        IDC_DELETE = 1146,
        IDC_OPEN = 1448,
        IDC_CANCEL = 1449,
        IDC_HELP = 1450,
        IDC_NAME = 1423,
        IDC_PATIENT_ID = 1430,
        IDC_DATE_OF_BIRTH = 1431,
        IDC_ADDRESS1 = 1424, // to IDC_ADDRESS1 + 3
    };
    enum { IDR_CONTEXT_MENU = 358 };
    enum { ID_ADD_PATIENT = 32851, ID_EDIT_PATIENT = 32852, ID_DELETE_PATIENT = 32853 };
    // Dialog results besides IDCANCEL (2).
    static constexpr int kOpenPatient = 3;
    static constexpr int kEndProgram = 4;
    // Strings of the program's satellite.
    static constexpr std::uint32_t IDS_PATIENT_COLUMNS = 61337; // title TAB width, pair after pair
    static constexpr std::uint32_t IDS_EXIT = 61381;
    static constexpr std::uint32_t IDS_CANCEL = 61382;
    static constexpr std::uint32_t IDS_CITY_LINE = 61261;         // city, state or province, postal code
    static constexpr std::uint32_t IDS_CITY_LINE_NO_CITY = 61390; // state or province, postal code
    // "Delete Patient": the question before a patient and all their data go
    // (%1 the patient's name).
    static constexpr std::uint32_t MSG_CONFIRM_DELETE_PATIENT = 0x4F2F0008;
    // Some stored patients could not be read (%1 their number).
    static constexpr std::uint32_t MSG_PATIENTS_UNREADABLE = 0x4F2F0060;
    // "An unexpected database error occurred.": a delete that did not reach the database.
    static constexpr std::uint32_t MSG_DATABASE_ERROR = 0x4F2F0040;

    // The open patient is the document of the main window's active view (the
    // navigation's open patient); none before a patient has been chosen.
    CDlgPatientList(S_APP_CONTEXT* context, QWidget* parent);
    ~CDlgPatientList() override;

    // Reads the patients and runs the list modally: 3, IDCANCEL or 4. Stored
    // patients that could not be read are told in a message first. A list
    // that cannot be made or read is logged and ends as Cancel would, unseen.
    int DoModal();
    // The selected patient's orvyPatientID; 0 when none is selected.
    std::uint32_t GetSelectedPatient() const { return m_selectedId; }

    // Open, Edit and Delete (buttons and menu items) follow the selection;
    // the focus leaves a button being turned off for New.
    void OnIdlePass() override;

    void OnClickAdd();
    void OnClickEdit();
    void OnClickDelete();
    void OnClickOpen();
    void OnCancel();

protected:
    // The grid's notifications (selection, double click) and the commands
    // of its context menu.
    bool event(QEvent* event) override;
    // Closing the window, and Escape, is Cancel.
    void reject() override;
    // Enter in the search edit or the list opens the selected patient.
    bool PreTranslateKey(QWidget* receiver, QKeyEvent* key) override;

private:
    // Builds the controls (once) and reads the patients into them; false
    // after logging a failure. `unreadable`: stored patients not read.
    bool OnInitDialog(std::int16_t& unreadable);
    bool BuildLayout();
    // Creates the patient list object (once) and reads every patient it
    // can; the number of stored patients it could not read. Raises ComError.
    std::int16_t ReadPatients();
    // Refills the grid from the list and selects its first row.
    void InitializeListItems();
    // Inserts a copy of the record after the patients that sort with or before it.
    void Insert(const VELMETAPATIENTLib::_S_PATIENT_INFO& record);
    void Remove(std::uint32_t orvyPatientID);
    // Refills the grid and selects the patient's row.
    void ShowPatient(std::uint32_t orvyPatientID);
    // Selects the patient's row (when listed) and shows its details.
    void SelectPatient(std::uint32_t orvyPatientID);
    // Takes the grid's selection as the selected patient and shows its details.
    void OnSelectionChanged();
    void ShowDetails(const VELMETAPATIENTLib::_S_PATIENT_INFO* record);
    // The search edit's text changed: select the first name at or after it.
    void OnChangedLastName();
    void OnFocusChanged(QWidget* old, QWidget* now);
    // Whether `widget` is the search edit or inside it.
    bool InSearch(const QWidget* widget) const;
    // Shows the selected patient's last name in the search edit (empty when none).
    void ShowSelectedLastName();
    // The record of patient `orvyPatientID` in the list; null when none.
    const VELMETAPATIENTLib::_S_PATIENT_INFO* Find(std::uint32_t orvyPatientID) const;
    // Reads the record of the document's open patient.
    static void ReadRecord(CDocPatient& document, VELMETAPATIENTLib::_S_PATIENT_INFO& record);
    // One grid row: last, first, middle initial, short date of birth.
    std::string RowText(const VELMETAPATIENTLib::_S_PATIENT_INFO& record) const;
    // The date as the list shows it; empty for 0 (no date of birth).
    std::string DateText(DATE date) const;
    void SetCancelCaption();
    void Log(HRESULT code, const char* context) const;

    platform::com::ComPtr<VELMETAPATIENTLib::IAllPatients> m_pAllPatients;
    std::vector<std::unique_ptr<CPatientInfoHolder>> m_patients; // sorted
    std::uint32_t m_selectedId = 0;
    CDocPatient* m_pOpenDocument = nullptr; // the open patient's document at initialisation
    bool m_searchActive = false;            // the search edit has the focus
    CAppListBoxGrid* m_pGrid = nullptr;
    QMetaObject::Connection m_focusWatch; // the application's focus changes
};
