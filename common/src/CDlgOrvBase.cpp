#include "VelUtilities/CDlgOrvBase.h"

#include "VelUtilities/AccessKeys.h"
#include "VelUtilities/HeldKeyRule.h"
#include "VelUtilities/HeldKeys.h"

#include "platform/gdi/CDC.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/DialogTags.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

CDlgOrvBase::CDlgOrvBase(platform::gdi::HPALETTE palette, unsigned long locale, unsigned templateId,
                         QWidget* parent, std::uint32_t defaultHelpContext, E_HELP_FILES helpFile)
    : QDialog(parent), COrvUIHelper(palette, locale, helpFile), templateId_(templateId),
      defaultHelpContext_(defaultHelpContext)
{
    // An application filter sees a key before the focused control does, as
    // the rules need; each dialog acts only on keys bound inside itself. A
    // held key is judged before: what it may not reach never gets here.
    qApp->installEventFilter(this);
    HeldKeys::Watch();
    platform::ui::TagTemplate(*this, templateId);
    // A dialog taller than a small screen keeps its buttons on it.
    platform::ui::KeepReachable(*this);
}

CDlgOrvBase::~CDlgOrvBase() { qApp->removeEventFilter(this); }

void CDlgOrvBase::DisplayHelp(std::uint32_t helpContext)
{
    COrvUIHelper::DisplayHelp(this, helpContext != 0 ? helpContext : defaultHelpContext_);
}

CDlgOrvBase* CDlgOrvBase::OwningDialog(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* dialog = dynamic_cast<CDlgOrvBase*>(w)) return dialog;
        if (w->isWindow()) break; // another window (a popup, a child dialog) keeps its own rules
    }
    return nullptr;
}

CDlgOrvBase* CDlgOrvBase::KeyDialog(QWidget* widget, const QKeyEvent& key)
{
    if (platform::ui::PageKeyStep(&key) == platform::ui::PageStep::None) return OwningDialog(widget);
    CDlgOrvBase* outermost = nullptr;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* dialog = dynamic_cast<CDlgOrvBase*>(w)) outermost = dialog;
        if (w->isWindow()) break;
    }
    return outermost;
}

bool CDlgOrvBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* receiver = qobject_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!receiver || KeyDialog(receiver, *key) != this) return false;
    return PreTranslateKey(receiver, key);
}

bool CDlgOrvBase::PreTranslateKey(QWidget* receiver, QKeyEvent* key)
{
    // A key goes to the focused widget first; when it passes the key on to
    // its parents, the dialog keeps it, so the focused control is the only
    // one that sees it.
    QWidget* focus = QApplication::focusWidget();
    const bool atFocus = receiver == focus;
    if (key->type() == QEvent::KeyRelease) return !atFocus;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused push button is pressed, whether or not Qt would make it
        // the dialog's default: Enter acts on the focused control.
        if (auto* button = qobject_cast<QPushButton*>(focus); atFocus && button && !button->menu()) {
            if (button->isEnabled()) button->click();
            return true;
        }
        if ((atFocus || !focus) && PressDefaultButton(focus, HeldKeys::Held(*key))) return true;
        return !atFocus;
    case Qt::Key_Escape:
        if (atFocus && platform::ui::WantsAllKeys(focus)) return false;
        if (escapeCancels_ && (atFocus || !focus)) reject();
        return true;
    case Qt::Key_F1:
        DisplayHelp(0);
        return true;
    default:
        // Alt and a button's marked letter press that button, wherever the
        // focus is in the dialog.
        return (atFocus || !focus) && access_keys::Press(*this, *key);
    }
}

bool CDlgOrvBase::PressDefaultButton(QWidget* focus, bool repeated)
{
    // A push button, a dropped list or a text of several lines takes Enter itself.
    if (access_keys::PushButtonOf(focus) || held_keys::TakesEnterItself(focus)) return false;
    for (QWidget* w = this; w; w = w->parentWidget()) {
        auto* dialog = dynamic_cast<CDlgOrvBase*>(w);
        QWidget* button = dialog ? dialog->GetDefaultButton() : nullptr;
        if (button) {
            // A default button that is off or out of sight keeps Enter from
            // the control without doing anything; so does a held Enter.
            if (repeated) return true;
            if (auto* site = qobject_cast<platform::ui::ControlSite*>(button))
                access_keys::Click(*w, *site);
            else if (auto* push = qobject_cast<QPushButton*>(button); push && push->isEnabled() && push->isVisible())
                push->click();
            return true;
        }
        if (w->isWindow()) break;
    }
    return false;
}

void CDlgOrvBase::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    platform::gdi::CDC dc;
    if (dc.CreateForPainter(painter, platform::gdi::ScreenDeviceCaps())) EraseBkgnd(dc.GetSafeHdc(), this);
}

void CDlgOrvBase::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) RealizePalette(this, false);
}
