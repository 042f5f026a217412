/*
 * Shows a message box whose buttons carry texts in the chosen language and returns the platform's
 * number for the answer. ButtonsOf turns the requested set into rows of Qt button, text and
 * answer; the box is built from these rows, and the clicked button is looked up in them again. The
 * caption comes from the text library, the button texts from the language.
 */
#include "MessageBoxLocal.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"

namespace VelKjfConv {

namespace {

struct Button {
    QMessageBox::StandardButton standard;
    MessageButton text;
    int answer;
};

std::vector<Button> ButtonsOf(MessageButtons set) {
    using platform::ui::IDCANCEL;
    using platform::ui::IDNO;
    using platform::ui::IDOK;
    using platform::ui::IDYES;
    switch (set) {
    case MessageButtons::YesNo:
        return {{QMessageBox::Yes, MessageButton::Yes, IDYES}, {QMessageBox::No, MessageButton::No, IDNO}};
    case MessageButtons::YesNoCancel:
        return {{QMessageBox::Yes, MessageButton::Yes, IDYES},
                {QMessageBox::No, MessageButton::No, IDNO},
                {QMessageBox::Cancel, MessageButton::Cancel, IDCANCEL}};
    case MessageButtons::OkCancel:
        return {{QMessageBox::Ok, MessageButton::Ok, IDOK}, {QMessageBox::Cancel, MessageButton::Cancel, IDCANCEL}};
    // Leaves the switch for the single OK below, so the list is never empty and front() and back()
    // are valid.
    case MessageButtons::Ok: break;
    }
    return {{QMessageBox::Ok, MessageButton::Ok, IDOK}};
}

} // namespace

int MessageBoxLocal(QWidget* owner, const QString& text, MessageKind kind, MessageButtons buttons,
                    const TextLibrary& texts, const MessageLanguage& language, bool noByDefault) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int caption = -1;
    switch (kind) {
    case MessageKind::Warning: icon = QMessageBox::Warning, caption = 3269; break;
    case MessageKind::Error: icon = QMessageBox::Critical, caption = 3268; break;
    case MessageKind::Information: icon = QMessageBox::Information, caption = 3270; break;
    case MessageKind::Plain: break;
    }
    QMessageBox box(icon, caption < 0 ? QString() : QString::fromStdString(texts.LoadText(caption).value_or("")), text,
                    QMessageBox::NoButton, owner);
    const std::vector<Button> set = ButtonsOf(buttons);
    // Just the label is replaced; the button keeps its standard role, by which the click is
    // recognised later.
    for (const Button& b : set)
        box.addButton(b.standard)->setText(QString::fromStdString(ButtonText(language, b.text)));
    QMessageBox::StandardButton chosenFirst = set.front().standard;
    // A set without No, such as OK and Cancel, keeps its first button as default even when
    // `noByDefault` is set.
    for (const Button& b : set)
        if (noByDefault && b.answer == platform::ui::IDNO) chosenFirst = b.standard;
    box.setDefaultButton(chosenFirst);
    platform::ui::RunModal(box);
    const QMessageBox::StandardButton chosen =
        box.clickedButton() ? box.standardButton(box.clickedButton()) : QMessageBox::NoButton;
    for (const Button& b : set)
        if (b.standard == chosen) return b.answer;
    // Reached when the box was closed without a button. Cancel is then the answer if the set has
    // it, so Yes, No, Cancel gives 2.
    for (const Button& b : set)
        if (b.answer == platform::ui::IDCANCEL) return b.answer;
    // Without a Cancel the last button counts: a closed Yes and No box answers No (7), a plain one
    // OK (1).
    return set.back().answer;
}

} // namespace VelKjfConv
