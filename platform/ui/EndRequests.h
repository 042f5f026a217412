#pragma once
// Requests to end the program that come from outside it: SIGTERM (a
// shutdown, a logout, `kill`), SIGHUP (its terminal or session went away),
// SIGINT (Ctrl+C where it was started) and the end of the desktop session.
// Each is handed to the user-interface thread through the event loop: the
// signal's handler only writes its number to a pipe, and a notifier on the
// pipe calls `onRequest` there, where the program closes as it would when
// told to by the user. The request is first announced to the whole process
// (platform/sys/ProgramEnd.h), so that work waiting on a device gives up
// instead of holding the end up. One per process; GUI thread only.
#include <functional>
#include <memory>

namespace platform::ui {

class EndRequests {
public:
    // Takes the signals over from their default (ending the process at once);
    // SIGHUP and SIGINT stay ignored where whoever started the program
    // ignores them (nohup, a job in the background).
    explicit EndRequests(std::function<void(int signal)> onRequest);
    ~EndRequests();
    EndRequests(const EndRequests&) = delete;
    EndRequests& operator=(const EndRequests&) = delete;

    // Whether an end was asked; the signal's number, 0 for the session's end.
    bool Requested() const { return requested_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool requested_ = false;
};

} // namespace platform::ui
