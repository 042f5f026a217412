/*
 * Writes whole buffers to a socket, reporting a vanished peer as a result rather than a signal,
 * and switches the process-wide SIGPIPE action between ignored and default.
 */
#include "platform/sys/BrokenPipes.h"

#include <cerrno>
#include <csignal>
#include <sys/socket.h>

namespace platform::sys {

SendResult SendAll(int fd, const void* data, std::size_t size)
{
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        // send may take fewer bytes than asked, so the loop moves on by n until nothing is left; a
        // size of 0 sends nothing and counts as Sent.
        const ssize_t n = ::send(fd, next, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) return SendResult::PeerGone;
        if (n <= 0) return SendResult::Failed;
        next += n;
        size -= static_cast<std::size_t>(n);
    }
    return SendResult::Sent;
}

namespace {

void SetBrokenPipeHandling(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, nullptr);
}

} // namespace

void IgnoreBrokenPipes() { SetBrokenPipeHandling(SIG_IGN); }

// An ignored signal stays ignored across exec, so the default has to be put back for a child that
// expects it.
void DefaultBrokenPipesForChild() { SetBrokenPipeHandling(SIG_DFL); }

} // namespace platform::sys
