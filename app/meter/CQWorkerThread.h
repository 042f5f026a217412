#pragma once
// A worker thread run for an owner object: Start runs `entry(owner)` on a
// new thread; the stop event, shared with the worker's wait, asks it to end;
// Stop sets it and waits for the thread. A running call is never
// interrupted: the worker sees the stop when it next waits.
#include "platform/sys/Event.h"

#include <thread>

template <class Owner>
class CQWorkerThread {
public:
    using Entry = unsigned (*)(Owner* owner);

    CQWorkerThread() = default;
    virtual ~CQWorkerThread() { Stop(INFINITE); }
    CQWorkerThread(const CQWorkerThread&) = delete;
    CQWorkerThread& operator=(const CQWorkerThread&) = delete;

    // True when a thread runs (already or now).
    virtual bool Start(Entry entry, Owner* owner)
    {
        if (thread_.joinable()) return true;
        ended_.Reset();
        thread_ = std::thread([this, entry, owner] {
            entry(owner);
            // The worker forgets the request to stop before it says it has ended.
            stop_.Reset();
            ended_.Set();
        });
        return true;
    }

    // Sets the stop event and waits for the thread up to `timeoutMs`; once it
    // has ended the thread is released. Always true.
    virtual bool Stop(DWORD timeoutMs)
    {
        if (!thread_.joinable()) return true;
        stop_.Set();
        if (ended_.Wait(timeoutMs) != WAIT_TIMEOUT) {
            thread_.join();
            stop_.Reset();
        }
        return true;
    }

    // The event the worker waits on beside its commands.
    platform::sys::Event& StopEvent() { return stop_; }
    // True when no thread runs or the one started has returned.
    bool HasEnded() const { return ended_.IsSet(); }

private:
    std::thread thread_;
    platform::sys::Event stop_{true, false};
    platform::sys::Event ended_{true, true};
};
