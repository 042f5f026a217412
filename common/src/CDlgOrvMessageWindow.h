#pragma once
// The window of a message dialog, laid out after dialog template 4000: the
// icon frame (208), the message text (206), the buttons Yes (202), No (204),
// Continue (203), Cancel (209) and Help (201) hidden until placed, and the
// four button places (213, 212, 211, 210, right to left, hidden). Every
// child's object name is its control id. A button's marked letter
// ("&Yes") presses it with Alt and, there being no text to type into, alone. The controls are the control
// library's, created by class id through control sites. GUI thread only.
#include "VelUtilities/CDlgOrvBase.h"

#include <cstdint>
#include <string>

namespace platform::ui {
class ControlSite;
}

class CDlgOrvMessageWindow : public CDlgOrvBase {
public:
    // Texts at most this many characters long are shown whole; a longer one
    // is cut there and ends with an ellipsis.
    static constexpr int kMaxTextChars = 2000;

    CDlgOrvMessageWindow(QWidget* parent, std::uint32_t type, std::uint32_t messageId, const std::string& title,
                         const std::string& text);

    // False when a control could not be made (the control library is not
    // registered): the window must not be run.
    bool IsCreated() const { return created_; }

    // Closing the window answers Cancel. Escape answers Cancel where the
    // message offers it, or the answer of its only button; a question
    // without Cancel stays open.
    void reject() override;

protected:
    bool PreTranslateKey(QWidget* receiver, QKeyEvent* key) override;

private:
    platform::ui::ControlSite* AddControl(int id, const QRect& place);
    void ShowIcon(std::uint32_t type);
    void PlaceText(std::uint32_t type, const std::string& text);
    void PlaceButtons(std::uint32_t type);
    void CentreOnParent();

    bool created_ = true;
    int escapeAnswer_ = 0; // 0: Escape answers nothing
};
