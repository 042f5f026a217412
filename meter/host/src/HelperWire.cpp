#include "HelperWire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace velcom32 {

namespace {

// The largest message: a full measurement download and its texts.
constexpr std::uint32_t kMaxMessageBytes = 1u << 20;

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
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
    return WriteAll(fd, header.Bytes().data(), 4) && WriteAll(fd, bytes.data(), bytes.size());
}

bool ReceiveMessage(int fd, std::string& bytes)
{
    char header[4];
    if (!ReadAll(fd, header, sizeof header)) {
        return false;
    }
    const auto size = static_cast<std::uint32_t>(WireReader(std::string_view(header, 4)).I32());
    if (size > kMaxMessageBytes) {
        return false;
    }
    bytes.resize(size);
    return ReadAll(fd, bytes.data(), size);
}

} // namespace velcom32
