#pragma once
// Answers that act on a dialog with real keys, to queue on ModalAnswers: the
// dialog is made the active window and the key goes to the control holding
// the focus, through the dialog's own keyboard rules, as a user's would.
#include "platform/ui/ModalAnswers.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

namespace beacon_testing {

// The answer a dialog gets from `key` alone (Enter: the control it opened on).
inline platform::ui::ModalAnswers::Answer PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return [key, modifiers](QDialog& dialog) {
        dialog.activateWindow();
        if (!QTest::qWaitForWindowActive(&dialog)) return; // left open: the run counts as unanswered
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &dialog, key, modifiers);
    };
}

} // namespace beacon_testing
