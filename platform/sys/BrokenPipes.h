#pragma once
// Writes to a socket or pipe whose reader is gone: a second start that gave
// up waiting for its answer, a driver helper that crashed, a print server
// that went away. Such a write fails and says so; it never ends the program
// with SIGPIPE.
#include <cstddef>

namespace platform::sys {

enum class SendResult {
    Sent,     // every byte went
    PeerGone, // the other end is closed: nobody reads what was to follow
    Failed,   // another failure (a time-out, a bad descriptor)
};

// Sends all `size` bytes of `data` on the connected socket `fd`, going on
// after interruptions and short sends.
SendResult SendAll(int fd, const void* data, std::size_t size);

// For a program's start, before its first thread: from then on a write to a
// pipe or socket whose reader is gone fails with EPIPE instead of ending the
// process. Needed beside SendAll for the writers the program does not own
// (the print system's client library writes to its socket without guarding).
void IgnoreBrokenPipes();

// In a child process between fork and exec: the program it becomes gets the
// default handling of SIGPIPE, whatever this process chose. Async-signal-safe.
void DefaultBrokenPipesForChild();

} // namespace platform::sys
