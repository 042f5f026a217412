#include "platform/ui/EndRequests.h"

#include "platform/sys/ProgramEnd.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <iterator>

namespace platform::ui {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The pipe's writing end, for the handler.
volatile sig_atomic_t writeEnd = -1;

// Async-signal-safe: one byte, the signal's number; errno left as it was.
void onSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (writeEnd >= 0) (void)!::write(writeEnd, &number, 1);
    errno = saved;
}

} // namespace

struct EndRequests::Impl {
    int pipe[2] = {-1, -1};
    struct sigaction before[std::size(kSignals)] {};
    std::unique_ptr<QSocketNotifier> notifier;
};

EndRequests::EndRequests(std::function<void(int signal)> onRequest) : impl_(std::make_unique<Impl>())
{
    const auto request = [this, onRequest = std::move(onRequest)](int signal) {
        // One end is enough: a second request while closing changes nothing.
        if (requested_) return;
        requested_ = true;
        // Work waiting on a device gives up now, not at its time-out.
        platform::sys::AnnounceProgramEnd();
        onRequest(signal);
    };
    if (::pipe2(impl_->pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        writeEnd = impl_->pipe[1];
        impl_->notifier = std::make_unique<QSocketNotifier>(impl_->pipe[0], QSocketNotifier::Read);
        QObject::connect(impl_->notifier.get(), &QSocketNotifier::activated, [this, request] {
            unsigned char number = 0;
            while (::read(impl_->pipe[0], &number, 1) == 1) request(number);
        });
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            ::sigaction(kSignals[i], nullptr, &impl_->before[i]);
            // A hangup or interrupt ignored by whoever started the program
            // (nohup, a job in the background) stays ignored.
            if (kSignals[i] != SIGTERM && impl_->before[i].sa_handler == SIG_IGN) continue;
            ::sigaction(kSignals[i], &action, nullptr);
        }
    }
#if QT_CONFIG(sessionmanager)
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The session ends: nobody is there to answer a question.
        QObject::connect(gui, &QGuiApplication::commitDataRequest, gui, [request](QSessionManager&) { request(0); });
    }
#endif
}

EndRequests::~EndRequests()
{
    if (impl_->pipe[1] < 0) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &impl_->before[i], nullptr);
    writeEnd = -1;
    impl_->notifier.reset();
    ::close(impl_->pipe[0]);
    ::close(impl_->pipe[1]);
}

} // namespace platform::ui
