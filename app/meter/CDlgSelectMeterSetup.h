#pragma once
// The first question of the meter set-up (template 1027, help 132099): the
// full set-up through the set-up sheet (radio 1459, choice 0, checked at
// start) or the second way (radio 1468, choice 2), which only tells the
// user about it (0x4F2F000B) and keeps the dialog open. The texts beside
// the radios check them when clicked: 1460, 1469, 1470 and 1471 the first,
// 1474 the second. OK 1456, Cancel 1457 (also closing the window), Help 1458.
#include "app/shell/frame/CDlgAppBase.h"

#include <cstdint>

class CDlgSelectMeterSetup : public CDlgAppBase {
public:
    enum {
        IDD = 1027,
        IDC_OK = 1456,
        IDC_CANCEL = 1457,
        IDC_HELP = 1458,
        IDC_FULL_SETUP = 1459,
        IDC_OTHER_SETUP = 1468,
    };
    // The texts that check each radio.
    static constexpr int kFullSetupLabels[] = {1460, 1469, 1470, 1471};
    static constexpr int kOtherSetupLabel = 1474;
    static constexpr std::uint32_t kHelpId = 132099;
    static constexpr std::uint32_t MSG_SETUP_CHOICE_NOTICE = 0x4F2F000B;
    // The choices.
    enum { CHOICE_FULL = 0, CHOICE_OTHER = 2 };

    CDlgSelectMeterSetup(S_APP_CONTEXT* context, QWidget* parent);

    // IDOK with the choice made, or IDCANCEL; a dialog whose controls cannot
    // be made ends IDCANCEL (the failure is in the error log).
    int DoModal();
    void reject() override;
    int GetChoice() const { return m_choice; }

    // OK: the full set-up ends the dialog; the other way is only explained.
    void OnOK();

private:
    bool OnInitDialog();
    void Check(int radioId);
    bool IsChecked(int radioId) const;

    int m_choice = CHOICE_FULL;
};
