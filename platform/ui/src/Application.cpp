#include "platform/ui/Application.h"

#include "platform/ui/IdlePass.h"

#include <QPointer>
#include <QThread>
#include <QWidget>

#include <algorithm>

namespace platform::ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // Widgets live on this thread only; events of other threads pass straight through.
    QWidget* target = QThread::currentThread() == thread() ? IdlePassTarget(receiver, *event) : nullptr;
    if (!target || std::find(handling_.begin(), handling_.end(), target) != handling_.end())
        return QApplication::notify(receiver, event);

    const QPointer<QWidget> window(target);
    handling_.push_back(target);
    bool result = false;
    try {
        result = QApplication::notify(receiver, event);
    } catch (...) {
        handling_.pop_back();
        throw;
    }
    handling_.pop_back();
    // The handler may have closed and deleted the window.
    if (window) RunIdlePass(window);
    return result;
}

} // namespace platform::ui
