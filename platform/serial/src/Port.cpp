/*
 * Gives a byte link the behaviour of a Win32 port handle. Opening turns a COM name into a device
 * path and picks the in-memory or terminal back end by its prefix; the port then owns that link.
 * Reads combine the link's non-blocking reads with waits computed from the time-outs, and writes
 * add RTS toggling. Line errors taken from the link during transfers collect in the port until
 * clearErrors hands them out.
 */
#include "platform/serial/Port.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/serial/FdLink.h"
#include "platform/serial/MemoryPorts.h"

namespace platform::serial {

// Raises DTR and RTS at once, as both start true. The link must not be null.
Port::Port(std::unique_ptr<Link> link) : link_(std::move(link)) { link_->setModemLines(dtr_, rts_); }

Port::~Port() = default;

int comNumberOf(const std::string& name)
{
    // Allows one to four digits, so the number cannot overflow: COM1 to COM9999.
    if (name.size() < 4 || name.size() > 7) return 0;
    for (size_t i = 0; i < 3; ++i) {
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return 0;
    }
    int n = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
        n = n * 10 + (name[i] - '0');
    }
    // "COM0" also yields 0, the same as a name that does not match.
    return n;
}

std::unique_ptr<Port> Port::open(const std::string& name, uint32_t* lastError)
{
    const int n = comNumberOf(name);
    if (n < 1) {
        if (lastError) *lastError = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    return openDevice(devicePathOf(n), lastError);
}

std::unique_ptr<Port> Port::openDevice(const std::string& path, uint32_t* lastError)
{
    uint32_t error = 0;
    std::unique_ptr<Link> link =
        MemoryPorts::isMemoryPath(path) ? MemoryPorts::open(path, error) : FdLink::open(path, error);
    if (lastError) *lastError = error;
    if (!link) return nullptr;
    return std::make_unique<Port>(std::move(link));
}

bool Port::getSettings(LineSettings& settings) const
{
    settings = settings_;
    return true;
}

bool Port::setSettings(const LineSettings& settings)
{
    // The data bits must be checked before apply, since the terminal back end uses them as a table
    // index.
    const bool valid = settings.dataBits >= 5 && settings.dataBits <= 8 && settings.baud > 0;
    if (!valid || !link_->apply(settings)) {
        lastError_ = ERROR_INVALID_PARAMETER;
        return false;
    }
    // Reached only after the link accepted them; a refused call leaves the old settings and lines
    // in force.
    settings_ = settings;
    // The control modes drive the lines as SetCommState does; a toggling RTS
    // rests low and rises only while sending.
    dtr_ = settings.dtrControl != DtrControl::Disable;
    rts_ = settings.rtsControl != RtsControl::Disable && settings.rtsControl != RtsControl::Toggle;
    link_->setModemLines(dtr_, rts_);
    return true;
}

bool Port::setTimeouts(const Timeouts& timeouts)
{
    timeouts_ = timeouts;
    return true;
}

// Returns early with what has arrived when the total time or the gap after a byte runs out, so a
// short count is a time-out and not an error.
size_t Port::read(uint8_t* buffer, size_t size)
{
    if (size == 0) return 0;
    const Timeouts& t = timeouts_;
    const bool noTotal = t.readTotalMultiplierMs == 0 && t.readTotalConstantMs == 0;
    // Line errors are not collected on this path; they stay in the link until a later transfer or
    // clearErrors takes them.
    if (t.readIntervalMs == kMaxDword && noTotal) return link_->readAvailable(buffer, size);

    const int64_t start = link_->nowMs();
    // Multiplier 10, constant 100 and 8 bytes give 180 ms for the whole read; -1 means no limit.
    const int64_t total =
        noTotal ? -1
                : static_cast<int64_t>(t.readTotalMultiplierMs) * static_cast<int64_t>(size) + t.readTotalConstantMs;
    size_t got = 0;
    int64_t lastByteAt = start;
    while (got < size) {
        const size_t n = link_->readAvailable(buffer + got, size - got);
        const int64_t now = link_->nowMs();
        if (n > 0) {
            got += n;
            lastByteAt = now;
            if (got == size) break;
        }
        int64_t wait = -1;
        if (total >= 0) wait = std::max<int64_t>(0, start + total - now);
        // The gap limit starts with the first byte, so a slow first answer is bounded by the total
        // alone. With 130 ms of the total left and an interval of 20 just begun, the wait is 20.
        if (got > 0 && t.readIntervalMs != 0 && t.readIntervalMs != kMaxDword) {
            const int64_t interval = std::max<int64_t>(0, lastByteAt + t.readIntervalMs - now);
            wait = wait < 0 ? interval : std::min(wait, interval);
        }
        // The queue was read just before, so nothing queued is missed by stopping at 0.
        if (wait == 0 || !link_->waitReadable(wait)) break;
    }
    errors_ |= link_->takeLineErrors();
    return got;
}

bool Port::readExactly(uint8_t* buffer, size_t size, uint32_t timeoutMs)
{
    const Timeouts saved = timeouts_;
    // For 8 bytes at 500 ms the read may take 4000 ms in total, and the first byte may use all of
    // it; after that no gap may exceed 500 ms.
    timeouts_ = Timeouts{timeoutMs, timeoutMs, 0, saved.writeTotalMultiplierMs, saved.writeTotalConstantMs};
    const size_t got = read(buffer, size);
    timeouts_ = saved;
    return got == size;
}

size_t Port::write(const uint8_t* data, size_t size)
{
    const bool toggle = settings_.rtsControl == RtsControl::Toggle;
    if (toggle) link_->setModemLines(dtr_, true);
    const size_t sent = link_->write(data, size);
    if (toggle) {
        // Waits for the transmitter to empty; lowering RTS earlier could cut off the last bytes on
        // a half-duplex line.
        link_->drain();
        link_->setModemLines(dtr_, false);
        rts_ = false;
    }
    errors_ |= link_->takeLineErrors();
    // A partial write sets the error but still returns the count sent.
    if (sent != size) lastError_ = ERROR_GEN_FAILURE;
    return sent;
}

bool Port::writePaced(const uint8_t* data, size_t size, uint32_t pauseMs)
{
    // The pause comes before the first byte too: 3 bytes at 5 ms sleep 15 ms. Each byte is a write
    // of its own, so a toggling RTS rises and falls around each one.
    for (size_t i = 0; i < size; ++i) {
        if (pauseMs) link_->sleepMs(pauseMs);
        if (write(data + i, 1) != 1) return false;
    }
    return true;
}

bool Port::setDtr(bool on)
{
    dtr_ = on;
    link_->setModemLines(dtr_, rts_);
    return true;
}

bool Port::setRts(bool on)
{
    // Leaves settings_ alone, so getSettings still reports the configured mode. In Toggle mode the
    // next write lowers the line again.
    rts_ = on;
    link_->setModemLines(dtr_, rts_);
    return true;
}

uint32_t Port::modemStatus() { return link_->modemStatus(); }

QueueCounts Port::queues() { return link_->queues(); }

bool Port::purge(uint32_t flags)
{
    // Abort and clear flags have the same effect here, because no read or write stays pending
    // after its call returns.
    link_->purge((flags & (PURGE_RXABORT | PURGE_RXCLEAR)) != 0, (flags & (PURGE_TXABORT | PURGE_TXCLEAR)) != 0);
    return true;
}

bool Port::setBreak(bool on)
{
    if (link_->setBreak(on)) return true;
    lastError_ = ERROR_GEN_FAILURE;
    return false;
}

uint32_t Port::clearErrors()
{
    // Joins the errors saved by earlier reads and writes with those the link has gathered since;
    // taking them from the link clears them there.
    const uint32_t bits = errors_ | link_->takeLineErrors();
    errors_ = 0;
    return bits;
}

} // namespace platform::serial
