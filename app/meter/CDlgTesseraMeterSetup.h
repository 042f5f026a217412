#pragma once
// The meter set-up sheet: the set-up pages on tabs, Send to meter and Print
// in the bottom-left panel (1051), Save, Cancel and Help in the bottom-right
// one (1050). Save and Send check every page the user has shown (a page
// counts as shown once it was the active page; each page shows its own
// messages) and end the sheet with 4 or 6; Cancel ends it with 5. Print
// checks only the active page, then prints the meter set-up report from a
// temporary patient holding every page's current values, with the open
// patient's personal record: nothing is stored. A COM error raised by a
// panel's action (a page's check, a print that fails before its job
// begins) ends the sheet with 5 and keeps the error's code for the
// operation to raise: an error cannot cross the event loop. The sheet's
// idle passes go on to the active page. UI thread only.
#include "app/shell/frame/AppContext.h"
#include "app/shell/sheets/COrvPropertySheet.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

class CMeterSetupButtonsLeft;
class CMeterSetupButtonsRight;

class CDlgTesseraMeterSetup : public COrvPropertySheet {
public:
    // The sheet's end codes.
    enum { SETUP_SAVE = 4, SETUP_CANCEL = 5, SETUP_SEND = 6 };

    CDlgTesseraMeterSetup(S_APP_CONTEXT* context, const std::string& caption, QWidget* parent, int firstPage);
    ~CDlgTesseraMeterSetup() override;

    // The patient whose settings are edited (its reference held).
    void SetPatient(IUnknown* patient);

    // Panels, tab control and the small-screen rule; false when a panel
    // cannot be made (the sheet then ends IDCANCEL).
    bool OnInitDialog() override;
    bool SetActivePage(int index) override;
    // Whether page `index` has been the active page.
    bool WasShown(int index) const { return m_shown.count(index) != 0; }
    // Asks the pages that have been shown, in page order, to validate; false
    // at the first that refuses.
    bool ValidateShownPages();

    // Prints the meter set-up report with the pages' current values; COM
    // errors are raised (ComError), E_POINTER without a patient.
    void PrintSetupReport();
    // The code of the COM error that ended the sheet; S_OK when none did.
    HRESULT GetError() const { return m_error; }
    // Stores the pages' values with the patient at Save and Send, before
    // the sheet ends: false when the store was refused (and told), and the
    // sheet stays open with what was entered, to try again or cancel.
    void SetStore(std::function<bool()> store) { m_store = std::move(store); }

protected:
    bool OnNotify(const platform::ui::NotifyHeader& header) override;
    // The program's main frame: the sheet has no parent.
    QWidget* MainWindow() const override;

private:
    void OnRightPanel(unsigned code);
    void OnLeftPanel(unsigned code);
    void OnPrint();

    S_APP_CONTEXT* m_pAppContext;
    platform::com::ComPtr<IUnknown> m_pPatient;
    std::set<int> m_shown;
    std::function<bool()> m_store;
    HRESULT m_error = S_OK;
    std::unique_ptr<CMeterSetupButtonsLeft> m_pLeft;
    std::unique_ptr<CMeterSetupButtonsRight> m_pRight;
};
