/*
 * Runs one-shot callbacks on Qt's event loop. Schedule hands out a token and keeps a QTimer under
 * it until the timer fires or Cancel takes it out, so the map holds just the pending ones.
 * Destroying the clock destroys those timers, and their callbacks never run.
 */
#include "platform/ui/TimerClock.h"

#include <QTimer>

#include <algorithm>
#include <map>

namespace platform::ui {
namespace {

class QtTimerClock : public TimerClock {
public:
    Token Schedule(unsigned delayMs, std::function<void()> due) override
    {
        const Token token = next_++;
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, [this, token, due = std::move(due)] {
            // The timer is deleted later: this lambda belongs to it.
            if (auto it = timers_.find(token); it != timers_.end()) {
                it->second.release()->deleteLater();
                timers_.erase(it);
            }
            // Called last, with the entry already gone, so cancelling its own token from the
            // callback does nothing.
            due();
        });
        // QTimer takes an int, so longer delays are cut to the largest one.
        timer->start(static_cast<int>(std::min<unsigned>(delayMs, 0x7FFFFFFF)));
        timers_.emplace(token, std::move(timer));
        return token;
    }

    void Cancel(Token token) override
    {
        if (auto it = timers_.find(token); it != timers_.end()) {
            it->second->stop();
            it->second.release()->deleteLater();
            timers_.erase(it);
        }
    }

private:
    Token next_ = 1;
    std::map<Token, std::unique_ptr<QTimer>> timers_;
};

} // namespace

std::shared_ptr<TimerClock> MakeQtTimerClock()
{
    return std::make_shared<QtTimerClock>();
}

} // namespace platform::ui
