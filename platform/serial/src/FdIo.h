#pragma once
// Writing to a non-blocking descriptor, shared by the terminal back end and
// the pseudo-terminal's controller side.

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace platform::serial::detail {

// Writes every byte, waiting up to a second whenever the line is full; returns
// how many went out.
inline size_t writeAll(int fd, const uint8_t* data, size_t size)
{
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::write(fd, data + sent, size - sent);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 1000) <= 0) break;
        } else {
            break;
        }
    }
    return sent;
}

} // namespace platform::serial::detail
