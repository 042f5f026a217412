#pragma once
// One running program per user: a named per-user lock and, beside it, a local
// socket that only the user can open, through which a later start asks the
// first one whether it has a window and to bring that window forward.
//
// Both live in the user's runtime folder: "$XDG_RUNTIME_DIR/beacon" when the
// variable is set, else "/tmp/beacon-<uid>", created with mode 0700 (a folder
// of that name owned by someone else, or open to others, is refused). The lock
// is "<name>.lock" held with an exclusive flock, so it goes with the process
// however that ends; the socket is "<name>.socket".
#include "platform/sys/WinTypes.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::sys {

class SingleInstance {
public:
    enum class State {
        Owned,         // this process holds the lock
        AlreadyExists, // another process holds it
        Failed,        // it could not be taken (no runtime folder, ...)
    };

    // Takes the lock named `name`; with it, starts listening on the socket.
    explicit SingleInstance(const std::string& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    State GetState() const { return state_; }
    bool Owned() const { return state_ == State::Owned; }

    // What a later start's request to come forward runs. It runs on the
    // listening thread, so it must hand work to its own thread itself. While
    // none is set this process says it has no window; an empty one clears it.
    void SetForwardHandler(std::function<void()> handler);

    // Asked by a later start: whether the holder of lock `name` has a window
    // to bring forward. False when nobody answers within a second.
    static bool FirstHasWindow(const std::string& name);
    // Asks the holder of lock `name` to bring its window forward; true when it
    // took the request (its handler ran).
    static bool AskFirstToComeForward(const std::string& name);

    // The folder the lock and socket of this user live in ("" when it cannot
    // be had).
    static std::string RuntimeFolder();

private:
    class Listener;

    State state_ = State::Failed;
    int lockFd_ = -1;
    std::unique_ptr<Listener> listener_;
};

} // namespace platform::sys
