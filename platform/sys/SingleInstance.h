#pragma once
// One running program per installation: a named lock and, beside it, a local
// socket through which a later start asks the first one whether it has a
// window and to bring that window forward.
//
// Both live in a folder the caller names, one per installation (the program
// takes the folder of its machine hive), so that every start of that
// installation meets the same lock, whatever its environment or user: the
// lock is "<folder>/<name>.lock" held with an exclusive flock, so it goes
// with the process however that ends; the socket is "<folder>/<name>.socket".
// The folder is made when missing. The lock file can be read by other users,
// so that their starts see it taken; the socket answers only processes of
// its own user, and a start believes only an answer of its own user.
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

    // Takes the lock named `name` in `folder`; with it, starts listening on the socket.
    SingleInstance(const std::string& folder, const std::string& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    State GetState() const { return state_; }
    bool Owned() const { return state_ == State::Owned; }

    // What a later start's request to come forward runs. It runs on the
    // listening thread, so it must hand work to its own thread itself. While
    // none is set this process says it has no window; an empty one clears it.
    void SetForwardHandler(std::function<void()> handler);

    // Asked by a later start: whether the holder of lock `name` in `folder`
    // has a window to bring forward. False when nobody answers within a second.
    static bool FirstHasWindow(const std::string& folder, const std::string& name);
    // Asks the holder of lock `name` in `folder` to bring its window forward;
    // true when it took the request (its handler ran).
    static bool AskFirstToComeForward(const std::string& folder, const std::string& name);

private:
    class Listener;

    State state_ = State::Failed;
    int lockFd_ = -1;
    std::unique_ptr<Listener> listener_;
};

} // namespace platform::sys
