#include "platform/ui/MessageBox.h"

#include "platform/ui/ModalRunner.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <utility>
#include <vector>

namespace platform::ui {
namespace {

using Button = std::pair<QMessageBox::StandardButton, int>;

// The buttons of each set, in the order they appear, with their answers.
std::vector<Button> ButtonsOf(UINT set)
{
    switch (set) {
    case MB_OK: return {{QMessageBox::Ok, IDOK}};
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default: return {};
    }
}

QMessageBox::Icon IconOf(UINT type)
{
    switch (type & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

} // namespace

int MessageBox(QWidget* parent, const QString& text, const QString& caption, UINT type)
{
    const std::vector<Button> buttons = ButtonsOf(type & 0xF);
    if (buttons.empty()) return 0;
    QMessageBox box(IconOf(type), caption, text, QMessageBox::NoButton, parent);
    for (const auto& [button, answer] : buttons) box.addButton(button);
    const std::size_t defaultIndex = (type >> 8) & 0xF;
    box.setDefaultButton(buttons[defaultIndex < buttons.size() ? defaultIndex : 0].first);

    RunModal(box);
    const QMessageBox::StandardButton chosen = box.clickedButton() ? box.standardButton(box.clickedButton())
                                                                   : QMessageBox::NoButton;
    for (const auto& [button, answer] : buttons)
        if (button == chosen) return answer;
    for (const auto& [button, answer] : buttons)
        if (answer == IDCANCEL) return answer;
    return buttons.back().second;
}

} // namespace platform::ui
