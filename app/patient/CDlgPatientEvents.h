#pragma once
// The events page of a patient's record (template 1042), fifth page of the
// patient sheet and of the new-patient wizard: the catalogue's events still
// available on the left (1647, catalogue order), the patient's own events on
// the right (1173, the patient's order), Add (1592), Remove (1593) and
// Remove all (1594) between them, and below them a line (1595) shown while
// the patient's list is full. A patient records at most 15 events. The
// two lists match events by their ids, so two catalogue events whose names
// read alike stay apart. Nothing reaches the patient before ApplyToPatient.
// Layout built in code; texts from "dialogs/1042.txt". UI thread only.
#include "app/shell/frame/AppContext.h"
#include "app/shell/sheets/COrvPropertyPage.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/ComPtr.h"

#include <string>
#include <vector>

class CListBoxGrid;
class QLabel;

class CDlgPatientEvents : public COrvPropertyPage {
public:
    enum {
        IDD = 1042,
        IDC_AVAILABLE = 1647,
        IDC_PATIENT_EVENTS = 1173,
        IDC_ADD = 1592,
        IDC_REMOVE = 1593,
        IDC_REMOVE_ALL = 1594,
        IDC_FULL_NOTE = 1595, // the line that says why Add is off
    };
    // The most events a patient records.
    static constexpr std::size_t kMaxEvents = 15;

    // Asks `patient` for IPatientEvents and `systemData` for IEvents; a
    // missing interface leaves it empty, another failure raises its COM error.
    CDlgPatientEvents(S_APP_CONTEXT* context, IUnknown* patient, IUnknown* systemData);
    ~CDlgPatientEvents() override;

    // Builds the lists and fills them; a catalogue that cannot be read
    // raises its COM error, a patient event that cannot be named is logged
    // and left out. False when a control cannot be made (logged).
    bool OnInitDialog() override;
    bool IsInitialized() const { return m_bInitialized; }

    // Stores the right list's events in its order; a failing store call is
    // logged and raised as a COM error. Nothing before the page was shown.
    void ApplyToPatient() override;
    // The page's events (the stored ones when it was never shown) into the
    // other patient object; failures are logged.
    void CopyToPatient(platform::com::ComPtr<IUnknown> patient) override;
    int GetHelpId() override { return IDD; }

    void OnClickAdd();
    void OnClickRemove();
    void OnClickRemoveAll();

    CListBoxGrid* AvailableList() const { return m_pAvailable; }
    CListBoxGrid* PatientList() const { return m_pChosen; }
    // The patient's events as the page holds them, in the right list's order.
    std::vector<VELORVIADATALib::_E_EVENT> PatientEvents() const;

protected:
    // The lists' selection, focus and double-click notifications.
    bool event(QEvent* event) override;
    // Enter on a row of either list moves it, as a double click does.
    bool PreTranslateKey(QWidget* receiver, QKeyEvent* key) override;

private:
    struct Entry {
        std::string name;
        VELORVIADATALib::_E_EVENT id;
        bool available;
    };

    bool BuildLayout();
    CListBoxGrid* MakeList(unsigned id);
    void LoadCatalogue();
    void LoadPatientEvents();
    // Refills the left list with the available entries in catalogue order,
    // selecting the row of `returning` when it is one of them.
    void RebuildAvailable(VELORVIADATALib::_E_EVENT returning);
    void SetButtonStates(bool leftActive);
    // The first selected row of `list`, 0 when none.
    static long SelectedRow(const CListBoxGrid& list);
    // The other list's selection remembered and cleared; `left` takes it.
    void TakeSelection(bool left);
    Entry* CatalogueEntry(VELORVIADATALib::_E_EVENT id);
    std::vector<VELORVIADATALib::_E_EVENT> StoredEvents() const;

    S_APP_CONTEXT* m_pAppContext;
    platform::com::ComPtr<VELMETAPATIENTLib::IPatientEvents> m_pPatientEvents;
    platform::com::ComPtr<VELORVIADATALib::IEvents> m_pEvents;
    std::vector<Entry> m_catalogue; // catalogue order
    std::vector<Entry> m_patient;   // the patient's order
    long m_leftRow = 0;
    long m_rightRow = 0;
    bool m_bBusy = false;
    bool m_bInitialized = false;
    CListBoxGrid* m_pAvailable = nullptr;
    CListBoxGrid* m_pChosen = nullptr;
    QLabel* m_pFullNote = nullptr;
};
