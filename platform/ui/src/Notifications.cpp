#include "platform/ui/Notifications.h"

#include "platform/ui/WindowHandles.h"

#include <QCoreApplication>
#include <QWidget>

namespace platform::ui {

QEvent::Type NotifyEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

LRESULT SendNotify(QWidget* receiver, QWidget* sender, unsigned id, unsigned code)
{
    if (!receiver) return 0;
    NotifyEvent event(NotifyHeader{WindowHandle(sender), id, code});
    QCoreApplication::sendEvent(receiver, &event);
    return event.Result();
}

LRESULT NotifyParent(QWidget* sender, unsigned id, unsigned code)
{
    return sender ? SendNotify(sender->parentWidget(), sender, id, code) : 0;
}

} // namespace platform::ui
