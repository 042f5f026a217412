/*
 * Drives a Linux terminal device, real or pseudo, through termios and ioctl calls, translating
 * between Win32-style settings, errors and status bits and their kernel counterparts. Opening
 * locks the device and probes whether it has modem lines; if not, DTR and RTS are remembered in
 * software and modemStatus is computed from them. The descriptor is non-blocking, so reads take
 * what is queued, waitReadable does the waiting with poll, and writes poll whenever the line is
 * full. Line errors are found by comparing the driver's counters with those of the previous look.
 */
#include "platform/serial/FdLink.h"
#include "platform/serial/src/FdIo.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace platform::serial {
namespace {

// An errno without a case of its own, such as EIO, becomes the general failure code.
uint32_t windowsErrorOf(int err)
{
    switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EWOULDBLOCK: return ERROR_ACCESS_DENIED;
    default: return ERROR_GEN_FAILURE;
    }
}

// Returns 0 for a rate without a termios constant. That value equals B0, which asks for a hang-up,
// so apply has to reject it before it reaches cfsetispeed.
speed_t speedOf(uint32_t baud)
{
    switch (baud) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return 0;
    }
}

} // namespace

std::unique_ptr<FdLink> FdLink::open(const std::string& path, uint32_t& lastError)
{
    // O_NONBLOCK keeps the open from waiting for a carrier and later reads from blocking; O_NOCTTY
    // keeps the device from becoming the process's controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        lastError = windowsErrorOf(errno);
        return nullptr;
    }
    // Exclusive use, as a Win32 port opened without sharing: a second open of
    // the same device fails with "access denied" in this and other processes.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !::isatty(fd)) {
        // A failed lock on a terminal means another holder. Anything that is not a terminal counts
        // as not found, whether or not the lock succeeded.
        lastError = ::isatty(fd) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
        ::close(fd);
        return nullptr;
    }
    lastError = 0;
    std::unique_ptr<FdLink> link(new FdLink(fd));
    int lines = 0;
    // Pseudo-terminals refuse TIOCMGET. The answer is kept for the life of the link and decides
    // how drain, setModemLines, modemStatus and setBreak behave.
    link->softwareLines_ = ::ioctl(fd, TIOCMGET, &lines) != 0;
    // Puts the device into raw mode at 9600 8N1 at once, so that settings left by an earlier user
    // do not stay in force until the first setSettings.
    link->apply(LineSettings{});
    return link;
}

// Takes ownership of the descriptor; the destructor unlocks and closes it.
FdLink::FdLink(int fd) : fd_(fd) {}

FdLink::~FdLink()
{
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
}

// Requires dataBits from 5 to 8, which Port::setSettings checks beforehand. Unsupported
// combinations return false before the device is touched.
bool FdLink::apply(const LineSettings& s)
{
    const speed_t speed = speedOf(s.baud);
    if (speed == 0) return false;
    // A UART sends 1.5 stop bits for "two" at 5 data bits, and only there.
    if (s.stopBits == StopBits::OneAndHalf && s.dataBits != 5) return false;
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) return false;
    ::cfmakeraw(&tio);
    // CLOCAL ignores the carrier line, so a meter cable without DCD still works; CREAD enables the
    // receiver.
    tio.c_cflag |= CLOCAL | CREAD;
    // The flags start from the device's current state, so each field set below is cleared first;
    // otherwise an earlier parity or size would mix with the new one.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // The table starts at 5 bits: dataBits 7 picks index 2, CS7.
    tio.c_cflag |= sizes[s.dataBits - 5];
    switch (s.parity) {
    case Parity::None: break;
    case Parity::Odd: tio.c_cflag |= PARENB | PARODD; break;
    case Parity::Even: tio.c_cflag |= PARENB; break;
    // CMSPAR makes the parity bit constant; PARODD then selects 1 (mark), and its absence 0
    // (space).
    case Parity::Mark: tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case Parity::Space: tio.c_cflag |= PARENB | CMSPAR; break;
    }
    // PARENB alone adds the parity bit; input is checked against it only with INPCK.
    if (s.parity != Parity::None) tio.c_iflag |= INPCK;
    // CSTOPB serves both Two and OneAndHalf, because the UART itself shortens it to 1.5 at 5 data
    // bits.
    if (s.stopBits != StopBits::One) tio.c_cflag |= CSTOPB;
    if (s.rtsControl == RtsControl::Handshake) tio.c_cflag |= CRTSCTS;
    // With both values 0 a read returns at once with what is queued, leaving time-outs to
    // waitReadable and Port::read.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    return ::tcsetattr(fd_, TCSANOW, &tio) == 0;
}

size_t FdLink::readAvailable(uint8_t* buffer, size_t size)
{
    const ssize_t n = ::read(fd_, buffer, size);
    // An empty queue and a read error both come back as 0 bytes.
    return n > 0 ? static_cast<size_t>(n) : 0;
}

// A negative timeout waits without limit, 0 looks once. The remaining time is worked out anew on
// each pass, so an interrupted poll does not lengthen the wait.
bool FdLink::waitReadable(int64_t timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                    .count();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, wait);
        if (r > 0) {
            // A hang-up makes poll return immediately, so the short sleep keeps the loop from
            // spinning until the deadline.
            if (p.revents & POLLIN) return true;
            // A pseudo-terminal whose other side is gone reports a hang-up: no data.
            if (wait != 0) ::usleep(1000);
            if (wait == 0) return false;
            continue;
        }
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

// Can return fewer bytes than asked when the line stays full for a second or fails; Port::write
// turns that into an error.
size_t FdLink::write(const uint8_t* data, size_t size) { return detail::writeAll(fd_, data, size); }

void FdLink::drain()
{
    // Lines kept in software have no transmitter to wait for.
    if (!softwareLines_) ::tcdrain(fd_);
}

void FdLink::setModemLines(bool dtr, bool rts)
{
    // Stored even for real lines, but modemStatus reads them back only when the lines are kept in
    // software.
    dtr_ = dtr;
    rts_ = rts;
    if (softwareLines_) return;
    // Reads the current lines first, because TIOCMSET writes the whole set at once.
    int lines = 0;
    if (::ioctl(fd_, TIOCMGET, &lines) != 0) return;
    lines = dtr ? (lines | TIOCM_DTR) : (lines & ~TIOCM_DTR);
    lines = rts ? (lines | TIOCM_RTS) : (lines & ~TIOCM_RTS);
    ::ioctl(fd_, TIOCMSET, &lines);
}

uint32_t FdLink::modemStatus()
{
    if (softwareLines_) {
        // Acts like a loopback plug: this end's own RTS appears as CTS, and its DTR as DSR and
        // DCD.
        return (rts_ ? MS_CTS_ON : 0) | (dtr_ ? MS_DSR_ON | MS_RLSD_ON : 0);
    }
    int lines = 0;
    if (::ioctl(fd_, TIOCMGET, &lines) != 0) return 0;
    return ((lines & TIOCM_CTS) ? MS_CTS_ON : 0) | ((lines & TIOCM_DSR) ? MS_DSR_ON : 0) |
           ((lines & TIOCM_RI) ? MS_RING_ON : 0) | ((lines & TIOCM_CD) ? MS_RLSD_ON : 0);
}

QueueCounts FdLink::queues()
{
    // Start at 0 so that a failed ioctl reports an empty queue.
    int in = 0, out = 0;
    ::ioctl(fd_, FIONREAD, &in);
    ::ioctl(fd_, TIOCOUTQ, &out);
    return QueueCounts{static_cast<uint32_t>(in), static_cast<uint32_t>(out)};
}

void FdLink::purge(bool input, bool output)
{
    if (input && output) {
        ::tcflush(fd_, TCIOFLUSH);
    } else if (input) {
        ::tcflush(fd_, TCIFLUSH);
    } else if (output) {
        ::tcflush(fd_, TCOFLUSH);
    }
}

bool FdLink::setBreak(bool on)
{
    if (::ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) == 0) return true;
    return softwareLines_; // pseudo-terminals have no break condition
}

uint32_t FdLink::takeLineErrors()
{
    // Serial drivers count line errors; the change since the last look is the
    // error word. Pseudo-terminals have no counters and never report errors.
    serial_icounter_struct c{};
    if (::ioctl(fd_, TIOCGICOUNT, &c) != 0) return 0;
    uint32_t bits = 0;
    // The first call only records a baseline, so errors counted before it are not reported. Later,
    // a frame count going from 4 to 7 sets CE_FRAME once; the number of errors is not passed on.
    if (haveCounts_) {
        if (static_cast<uint32_t>(c.frame) != frame_) bits |= CE_FRAME;
        if (static_cast<uint32_t>(c.parity) != parity_) bits |= CE_RXPARITY;
        if (static_cast<uint32_t>(c.overrun) != overrun_) bits |= CE_OVERRUN;
        if (static_cast<uint32_t>(c.brk) != brk_) bits |= CE_BREAK;
        if (static_cast<uint32_t>(c.buf_overrun) != bufOverrun_) bits |= CE_RXOVER;
    }
    haveCounts_ = true;
    frame_ = c.frame;
    parity_ = c.parity;
    overrun_ = c.overrun;
    brk_ = c.brk;
    bufOverrun_ = c.buf_overrun;
    return bits;
}

int64_t FdLink::nowMs()
{
    // The steady clock is immune to changes of the wall time; its values are only good for
    // measuring differences.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void FdLink::sleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace platform::serial
