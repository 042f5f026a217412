#pragma once
// A control that takes every key while it has the focus (a combo box whose
// list is dropped) says so here; the dialogs' keyboard rules then let it have
// the keys they otherwise keep for themselves (Escape). UI thread only.
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

namespace platform::ui {

inline constexpr char kWantsAllKeysProperty[] = "beaconWantsAllKeys";

inline void SetWantsAllKeys(QWidget* widget, bool wants)
{
    if (widget) widget->setProperty(kWantsAllKeysProperty, wants);
}

inline bool WantsAllKeys(const QWidget* widget)
{
    return widget && widget->property(kWantsAllKeysProperty).toBool();
}

// What a Tab key asks of a dialog's tab order: a press of Tab the next stop,
// of Shift+Tab the previous one; a release or Ctrl+Tab nothing.
enum class TabStep { None, Next, Previous };

inline bool IsTabKey(const QKeyEvent* key) { return key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab; }

inline TabStep TabKeyStep(const QKeyEvent* key)
{
    if (!IsTabKey(key) || key->type() != QEvent::KeyPress || (key->modifiers() & Qt::ControlModifier))
        return TabStep::None;
    return key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier) ? TabStep::Previous
                                                                                   : TabStep::Next;
}

// What a key asks of a tabbed dialog's pages: Ctrl+Tab and Ctrl+Page Down
// the next page, Ctrl+Shift+Tab and Ctrl+Page Up the one before; press and
// release alike, so a dialog that acts on the press keeps the release too.
enum class PageStep { None, Next, Previous };

inline PageStep PageKeyStep(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
    if (!(held & Qt::ControlModifier) || (held & (Qt::AltModifier | Qt::MetaModifier))) return PageStep::None;
    const bool shift = held & Qt::ShiftModifier;
    switch (key->key()) {
    case Qt::Key_Tab: return shift ? PageStep::Previous : PageStep::Next;
    case Qt::Key_Backtab: return PageStep::Previous;
    case Qt::Key_PageDown: return shift ? PageStep::None : PageStep::Next;
    case Qt::Key_PageUp: return shift ? PageStep::None : PageStep::Previous;
    default: return PageStep::None;
    }
}

} // namespace platform::ui
