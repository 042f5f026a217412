/*
 * Creates a pseudo-terminal and plays the device on its far side: this code reads and writes the
 * master end, while whoever opens the slave's path sees a serial line. The constructor's steps
 * depend on their order, since the slave can be opened only once it is granted and unlocked.
 */
#include "platform/serial/PseudoTerminal.h"
#include "platform/serial/src/FdIo.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform::serial {
namespace {

[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

void makeRaw(int fd)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) fail("tcgetattr");
    ::cfmakeraw(&tio);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) fail("tcsetattr");
}

} // namespace

PseudoTerminal::PseudoTerminal()
{
    fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) fail("posix_openpt");
    if (::grantpt(fd_) != 0 || ::unlockpt(fd_) != 0) fail("unlockpt");
    char name[128];
    if (::ptsname_r(fd_, name, sizeof name) != 0) fail("ptsname");
    path_ = name;
    // One slave descriptor stays open for the object's life, because on Linux a master whose last
    // slave has closed reports a hangup instead of waiting for data.
    keepOpen_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (keepOpen_ < 0) fail("open pts");
    // Raw mode stops the terminal layer from echoing, buffering lines or translating CR and LF.
    makeRaw(keepOpen_);
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal()
{
    if (keepOpen_ >= 0) ::close(keepOpen_);
    if (fd_ >= 0) ::close(fd_);
}

size_t PseudoTerminal::read(uint8_t* buffer, size_t size, int timeoutMs)
{
    pollfd p{fd_, POLLIN, 0};
    // A timeout, a failed poll and a hangup without data all come back as 0 bytes.
    if (::poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN)) return 0;
    const ssize_t n = ::read(fd_, buffer, size);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

bool PseudoTerminal::write(const uint8_t* data, size_t size) { return detail::writeAll(fd_, data, size) == size; }

} // namespace platform::serial
