/*
 * Decides which events call for an idle pass and runs it: input, a window's own show event and
 * command messages lead to the top-level window, other events to null, which RunIdlePass ignores.
 */
#include "platform/ui/IdlePass.h"

#include "platform/ui/CommandMessages.h"

#include <QEvent>
#include <QWidget>

namespace platform::ui {

QWidget* IdlePassTarget(QObject* receiver, const QEvent& event)
{
    if (!receiver || !receiver->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(receiver);
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return widget->window();
    case QEvent::Show:
        // Children get a show event with their window; only the window's own counts.
        return widget->isWindow() ? widget : nullptr;
    default:
        return CommandOf(event) ? widget->window() : nullptr;
    }
}

void RunIdlePass(QWidget* widget)
{
    if (!widget) return;
    // A window that does not implement IdleHandler is passed over.
    if (auto* handler = dynamic_cast<IdleHandler*>(widget->window())) handler->OnIdlePass();
}

} // namespace platform::ui
