#pragma once
// A parent window that records the notifications its children send, and
// answers each with a fixed result. For tests.
#include "platform/ui/Notifications.h"

#include <QWidget>

#include <vector>

namespace platform::ui {

class NotifyRecorder : public QWidget {
public:
    explicit NotifyRecorder(QWidget* parent = nullptr, LRESULT answer = 0) : QWidget(parent), answer_(answer) {}

    const std::vector<NotifyHeader>& Notifications() const { return notifications_; }
    void Clear() { notifications_.clear(); }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != NotifyEvent::EventType()) return QWidget::event(e);
        auto* notify = static_cast<NotifyEvent*>(e);
        notifications_.push_back(notify->Header());
        notify->SetResult(answer_);
        return true;
    }

private:
    LRESULT answer_;
    std::vector<NotifyHeader> notifications_;
};

inline bool operator==(const NotifyHeader& a, const NotifyHeader& b)
{
    return a.from == b.from && a.idFrom == b.idFrom && a.code == b.code;
}

} // namespace platform::ui
