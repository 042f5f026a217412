/*
 * Exchanges whole messages over a socket, each a four-byte length followed by that many bytes. A
 * receive succeeds once the announced bytes are all in.
 */
#include "HelperWire.h"

#include "platform/sys/BrokenPipes.h"

#include <unistd.h>

#include <cerrno>

namespace velcom32 {

namespace {

// The largest message: a full measurement download and its texts.
constexpr std::uint32_t kMaxMessageBytes = 1u << 20;

bool ReadAll(int fd, char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // 0 means the peer closed its end; even in the middle of a message that fails the read.
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool SendMessage(int fd, const std::string& bytes)
{
    WireWriter header;
    header.I32(static_cast<std::int32_t>(bytes.size()));
    using platform::sys::SendAll;
    using platform::sys::SendResult;
    return SendAll(fd, header.Bytes().data(), 4) == SendResult::Sent &&
           SendAll(fd, bytes.data(), bytes.size()) == SendResult::Sent;
}

bool ReceiveMessage(int fd, std::string& bytes)
{
    char header[4];
    if (!ReadAll(fd, header, sizeof header)) {
        return false;
    }
    const auto size = static_cast<std::uint32_t>(WireReader(std::string_view(header, 4)).I32());
    // A negative length fails here too, since -1 becomes 4294967295. The check must come before
    // the resize, which allocates the announced size.
    if (size > kMaxMessageBytes) {
        return false;
    }
    bytes.resize(size);
    return ReadAll(fd, bytes.data(), size);
}

} // namespace velcom32
