#include "VelUtilities/CDlgOrvContained.h"

#include "platform/ui/DialogKeys.h"
#include "platform/ui/Notifications.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include <vector>

namespace {

// The tab stops inside `dialog` in the window's focus order.
std::vector<QWidget*> TabStops(QWidget* dialog)
{
    std::vector<QWidget*> stops;
    for (QWidget* w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain()) {
        if (!dialog->isAncestorOf(w)) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(dialog)) stops.push_back(w);
    }
    return stops;
}

// The index of the tab stop that holds the focus (itself or inside it); -1 when none does.
int FocusedStop(const std::vector<QWidget*>& stops)
{
    QWidget* focus = QApplication::focusWidget();
    for (std::size_t i = 0; i < stops.size(); ++i)
        if (focus && (stops[i] == focus || stops[i]->isAncestorOf(focus))) return static_cast<int>(i);
    return -1;
}

} // namespace

CDlgOrvContained::CDlgOrvContained(platform::gdi::HPALETTE palette, unsigned long locale, unsigned templateId,
                                   QWidget* parent)
    : CDlgOrvBase(palette, locale, templateId, parent, 0, HF_APPLICATION)
{
    setWindowFlags(Qt::Widget); // a child of its parent, not a window of its own
    setFocusPolicy(Qt::TabFocus); // so the parent's tab order reaches it
}

bool CDlgOrvContained::Create(QWidget* parent, unsigned, unsigned notificationId)
{
    if (!parent) return false;
    notificationId_ = notificationId;
    setParent(parent, Qt::Widget);
    show();
    return true;
}

void CDlgOrvContained::DisplayHelp(std::uint32_t) { NotifyParent(NOTIFY_HELP); }

void CDlgOrvContained::NotifyParent(unsigned code)
{
    if (!m_bSuppressNotify) platform::ui::SendNotify(parentWidget(), this, notificationId_, code);
}

QWidget* CDlgOrvContained::GetFirstTabControl() const
{
    const auto stops = TabStops(const_cast<CDlgOrvContained*>(this));
    return stops.empty() ? nullptr : stops.front();
}

QWidget* CDlgOrvContained::GetLastTabControl() const
{
    const auto stops = TabStops(const_cast<CDlgOrvContained*>(this));
    return stops.empty() ? nullptr : stops.back();
}

void CDlgOrvContained::SetFocusToTab(bool first)
{
    if (QWidget* stop = first ? GetFirstTabControl() : GetLastTabControl())
        stop->setFocus(first ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void CDlgOrvContained::FocusBeyond(bool forward)
{
    QWidget* const win = window();
    // The chain is a ring through the whole window: it comes back here at the latest.
    for (QWidget* w = forward ? nextInFocusChain() : previousInFocusChain(); w && w != this;
         w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (isAncestorOf(w) || w->window() != win) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

void CDlgOrvContained::ProcessTab()
{
    const auto stops = TabStops(this);
    if (stops.empty()) return;
    const int at = FocusedStop(stops);
    if (at == static_cast<int>(stops.size()) - 1)
        NotifyParent(NOTIFY_TAB);
    else
        stops[at + 1]->setFocus(Qt::TabFocusReason);
}

void CDlgOrvContained::ProcessShiftTab()
{
    const auto stops = TabStops(this);
    if (stops.empty()) return;
    const int at = FocusedStop(stops);
    if (at == 0)
        NotifyParent(NOTIFY_SHIFT_TAB);
    else
        stops[at < 0 ? stops.size() - 1 : at - 1]->setFocus(Qt::BacktabFocusReason);
}

bool CDlgOrvContained::PreTranslateKey(QWidget* receiver, QKeyEvent* key)
{
    if (key->key() == Qt::Key_Escape && key->type() == QEvent::KeyPress) {
        // Laid into a plain dialog (the export's save dialog) or one that
        // lets Escape cancel (a wizard), the group leaves Escape to that
        // dialog, which it cancels from any control;
        // a control taking every key (a dropped list) still has it first.
        auto* owner = qobject_cast<QDialog*>(window());
        QWidget* focus = QApplication::focusWidget();
        const bool atFocus = receiver == focus;
        auto* ownerBase = dynamic_cast<CDlgOrvBase*>(owner);
        if (owner && owner != this && (!ownerBase || ownerBase->EscapeCancels()) && (atFocus || !focus)) {
            if (atFocus && platform::ui::WantsAllKeys(focus)) return false;
            owner->reject();
            return true;
        }
    }
    if (!platform::ui::IsTabKey(key)) return CDlgOrvBase::PreTranslateKey(receiver, key);
    switch (platform::ui::TabKeyStep(key)) {
    case platform::ui::TabStep::Next: ProcessTab(); break;
    case platform::ui::TabStep::Previous: ProcessShiftTab(); break;
    case platform::ui::TabStep::None: break;
    }
    return true;
}

bool CDlgOrvContained::focusNextPrevChild(bool next)
{
    next ? ProcessTab() : ProcessShiftTab();
    return true;
}

void CDlgOrvContained::focusInEvent(QFocusEvent* event)
{
    CDlgOrvBase::focusInEvent(event);
    SetFocusToTab(true);
}
