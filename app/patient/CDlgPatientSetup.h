#pragma once
// The new-patient wizard: the patient's pages one after the other with Back
// (1604) and Next (1605; Finish on the last page) in the right panel (1052)
// and Print (1608, on the last page only) in the left one (1044). Its title
// is string 61355 followed by the active page's caption (at most 41
// characters). Next, Back, Finish and Print all need the active page's
// values to be acceptable. Finish checks every page, then stores them in
// page order; a page whose store call fails ends the wizard with IDCANCEL
// after "Unexpected Error". UI thread only.
#include "app/patient/COrvWizardSetup.h"
#include "app/shell/frame/AppContext.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

class CDlgPatientGenProp;
class CPatientSetupButtonsLeft;
class CPatientSetupButtonsRight;

class CDlgPatientSetup : public COrvWizardSetup {
public:
    static constexpr std::uint32_t IDS_TITLE_PREFIX = 61355;
    static constexpr std::uint32_t IDS_FINISH = 61358;
    static constexpr std::uint32_t IDS_NEXT = 61357;
    // The most characters of a page caption the title shows.
    static constexpr int kMaxPageTitle = 41;

    CDlgPatientSetup(S_APP_CONTEXT* context, const std::string& caption, QWidget* parent, int firstPage = 0);
    ~CDlgPatientSetup() override;

    void SetGeneralPage(CDlgPatientGenProp* page) { m_pGeneralPage = page; }
    bool OnInitDialog() override;
    bool ApplyFailed() const { return m_bApplyFailed; }
    // What stores the patient once Finish has put the pages' values into it:
    // false when that failed (it has told why and put the patient back as
    // stored), and the frame then stays open with what was typed.
    void SetStore(std::function<bool()> store) { m_store = std::move(store); }

    void OnNext();
    void OnBack();
    void OnPrint();

    CPatientSetupButtonsLeft* LeftPanel() const { return m_pLeft.get(); }
    CPatientSetupButtonsRight* RightPanel() const { return m_pRight.get(); }

protected:
    bool OnNotify(const platform::ui::NotifyHeader& header) override;

private:
    // Shows page `index` and titles the wizard with its caption.
    void ShowPage(int index);

    S_APP_CONTEXT* m_pAppContext;
    std::set<int> m_shown;
    bool m_bApplyFailed = false;
    std::function<bool()> m_store;
    CDlgPatientGenProp* m_pGeneralPage = nullptr;
    std::unique_ptr<CPatientSetupButtonsLeft> m_pLeft;
    std::unique_ptr<CPatientSetupButtonsRight> m_pRight;
};
