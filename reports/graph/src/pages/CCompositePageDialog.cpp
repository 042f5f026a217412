/*
 * Relays child notifications and received focus to the handlers its owner has set, and does
 * nothing further with them when none is set.
 */
#include "reports/graph/src/pages/CCompositePageDialog.h"

#include "VelUtilities/COrvScheme.h"
#include "platform/ui/Notifications.h"

CCompositePageDialog::CCompositePageDialog(unsigned templateId, unsigned long locale, QWidget* parent)
    : CDlgOrvBase(COrvScheme::GetPalette(), locale, templateId, parent, 0, HF_APPLICATION)
{
    setWindowFlags(Qt::Widget); // a child of the frame's window, not a window of its own
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::TabFocus);
    setObjectName(QString::number(templateId));
}

bool CCompositePageDialog::event(QEvent* event)
{
    if (event->type() == platform::ui::NotifyEvent::EventType()) {
        const auto& header = static_cast<platform::ui::NotifyEvent*>(event)->Header();
        if (notify_) notify_(header.idFrom, header.code);
        // A notification counts as handled even without a handler, so the base never sees it.
        return true;
    }
    return CDlgOrvBase::event(event);
}

void CCompositePageDialog::focusInEvent(QFocusEvent* event)
{
    // The base finishes its own focus handling before the owner may move the focus on.
    CDlgOrvBase::focusInEvent(event);
    if (focus_) focus_();
}
