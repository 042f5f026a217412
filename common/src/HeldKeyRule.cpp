#include "VelUtilities/HeldKeyRule.h"

#include "VelUtilities/AccessKeys.h"

#include "platform/ui/DialogKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace held_keys {

bool TakesEnterItself(const QWidget* focus)
{
    return platform::ui::WantsAllKeys(focus) || qobject_cast<const QTextEdit*>(focus) ||
           qobject_cast<const QPlainTextEdit*>(focus);
}

bool TakesHeldKey(QWidget* focus, const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return TakesEnterItself(focus);
    case Qt::Key_Escape: return platform::ui::WantsAllKeys(focus);
    case Qt::Key_F1: return false;
    // A button of any kind acts once a press, on its release.
    case Qt::Key_Space: return !qobject_cast<QAbstractButton*>(focus) && !access_keys::ButtonOf(focus);
    default:
        // A plain letter answers a message; held, it reaches a text only.
        if (access_keys::AccessCharacter(key) != 0) return false;
        return key.key() < Qt::Key_A || key.key() > Qt::Key_Z ||
               (focus && focus->testAttribute(Qt::WA_InputMethodEnabled));
    }
}

} // namespace held_keys
