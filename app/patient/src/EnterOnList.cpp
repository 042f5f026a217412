#include "app/patient/src/EnterOnList.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace patient_dialogs {

bool EnterOnList(const QWidget* receiver, const QKeyEvent& key, const QWidget* list)
{
    const QWidget* focus = QApplication::focusWidget();
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    return enter && key.type() == QEvent::KeyPress && list && focus && receiver == focus &&
           (focus == list || list->isAncestorOf(focus));
}

} // namespace patient_dialogs
