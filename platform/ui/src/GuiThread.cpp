#include "platform/ui/GuiThread.h"

#include <QApplication>
#include <QThread>

namespace platform::ui {
namespace {

QApplication* WidgetApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

// Handed calls running on the GUI thread, nested ones counted each.
int handedCallsRunning = 0;

} // namespace

bool IsGuiThread()
{
    QApplication* app = WidgetApplication();
    return app && QThread::currentThread() == app->thread();
}

bool RunOnGuiThread(const std::function<void()>& call)
{
    QApplication* app = WidgetApplication();
    if (!app) return false;
    if (QThread::currentThread() == app->thread()) {
        call();
        return true;
    }
    // A blocking call's event wakes the waiting thread even when the
    // application deletes it unrun, so `ran` tells the two apart.
    bool ran = false;
    const bool handed = QMetaObject::invokeMethod(
        app,
        [&] {
            ++handedCallsRunning;
            call();
            --handedCallsRunning;
            ran = true;
        },
        Qt::BlockingQueuedConnection);
    return handed && ran;
}

bool IsRunningHandedCall() { return handedCallsRunning > 0; }

} // namespace platform::ui
