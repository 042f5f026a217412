#pragma once
// The dialog every meter operation shows first (template 1004): eight
// buttons, one per kind of meter and cable, each showing how to connect and
// prepare that meter (a text and one or two pictures). The last choice made
// is kept in the machine's registry (PrepareMeter\LastPMSelection) and
// chosen again the next time. The choice only guides the user: the
// operation does not read it. The choices are one group to the keyboard:
// the arrow keys move the focus and the choice through them, and Enter on
// one chooses it and confirms, as OK does.
#include "app/shell/frame/CDlgAppBase.h"

#include <QRect>

#include <array>
#include <cstdint>

namespace platform::ui {
class ControlSite;
}

class CDlgPrepareMeter : public CDlgAppBase {
public:
    enum {
        IDD = 1004,
        IDC_TEXT = 1336,
        IDC_FIRST_PICTURE = 1750,
        IDC_SECOND_PICTURE = 1150,
        IDC_SECOND_COLUMN = 1715, // where the second picture's column begins; not shown
        IDC_OK = 1138,
        IDC_CANCEL = 1139,
        IDC_HELP = 1140
    };
    static constexpr int kChoices = 8;

    // One choice: its button, its text and its pictures (second 0: one picture).
    struct Choice {
        int button;
        std::uint32_t text;
        std::uint32_t firstBitmap;
        std::uint32_t secondBitmap;
    };
    // Choice n is entry n - 1.
    static const std::array<Choice, kChoices> s_choices;

    CDlgPrepareMeter(S_APP_CONTEXT* context, QWidget* parent);
    // IDOK once the user confirmed, IDCANCEL otherwise (also when the saved
    // choice cannot be read: that is shown first).
    int DoModal();
    // Closing the window is Cancel.
    void reject() override;
    // The choice made, 1 to 8; 0 while none.
    int GetSelection() const { return m_selection; }

    // Makes choice `choice` (1 to 8) the selected one and shows its help.
    void Select(int choice);
    // Keeps the choice in the registry and ends with IDOK, also when it
    // cannot be kept (that is shown).
    void OnOK();

protected:
    bool PreTranslateKey(QWidget* receiver, QKeyEvent* key) override;

private:
    bool OnInitDialog();
    // The choice (1 to 8) whose button `widget` is or lies in; 0 for none.
    int ChoiceAt(const QWidget* widget) const;
    bool BuildLayout();
    // Selects the saved choice; false when the registry cannot be read.
    bool RecallSavedState();
    void SaveState();
    // Shows a registry failure: logged with `context` and announced.
    void ShowRegistryError(HRESULT code, const char* context);
    platform::ui::ControlSite* Control(int id) const;

    int m_selection = 0;
    std::uint32_t m_normalColor = 0, m_highlightColor = 0;
    QRect m_onePictureText, m_twoPictureText;
};
