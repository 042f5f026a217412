#pragma once
// The patient information sheet: the patient's pages on tabs, Print in the
// bottom-left panel (1049) and OK, Cancel and Help in the bottom-right one
// (1048). Its title is string 61356 followed by the patient's name. OK
// validates every page the user has shown (the first refusal is shown on
// its page) before any page is applied, then applies those pages in page
// order; pages never shown leave the patient as it is. A page whose store
// call fails ends the sheet with IDCANCEL after "Unexpected Error", so that
// nothing half-applied is taken for done. Print puts the pages' current
// values into a scratch patient and prints its profile. UI thread only.
#include "app/shell/frame/AppContext.h"
#include "app/shell/sheets/COrvPropertySheet.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

class CDlgPatientGenProp;
class CPatientInfoButtonsLeft;
class CPatientInfoButtonsRight;

class CDlgPatientInfo : public COrvPropertySheet {
public:
    static constexpr std::uint32_t IDS_TITLE_PREFIX = 61356;

    CDlgPatientInfo(S_APP_CONTEXT* context, const std::string& caption, QWidget* parent, int firstPage = 0);
    ~CDlgPatientInfo() override;

    // The general page, which gives the printed profile its record.
    void SetGeneralPage(CDlgPatientGenProp* page) { m_pGeneralPage = page; }

    // Panels, tab strip and title; false when a panel cannot be made.
    bool OnInitDialog() override;
    bool SetActivePage(int index) override;
    // Whether page `index` has been the active page.
    bool WasShown(int index) const { return m_shown.count(index) != 0; }
    // True after OK found a page that could not store its values.
    bool ApplyFailed() const { return m_bApplyFailed; }
    // What stores the patient once OK has put the pages' values into it:
    // false when that failed (it has told why and put the patient back as
    // stored), and the frame then stays open with what was typed.
    void SetStore(std::function<bool()> store) { m_store = std::move(store); }

    void OnOK();
    // Prints the patient profile with the pages' current values; a scratch
    // patient that cannot be made raises its COM error.
    void OnPrint();

protected:
    bool OnNotify(const platform::ui::NotifyHeader& header) override;

private:
    S_APP_CONTEXT* m_pAppContext;
    std::string m_caption;
    std::set<int> m_shown;
    bool m_bApplyFailed = false;
    std::function<bool()> m_store;
    CDlgPatientGenProp* m_pGeneralPage = nullptr;
    std::unique_ptr<CPatientInfoButtonsLeft> m_pLeft;
    std::unique_ptr<CPatientInfoButtonsRight> m_pRight;
};
