#include "platform/serial/MemoryLink.h"

#include <algorithm>

namespace platform::serial {

std::pair<std::unique_ptr<MemoryLink>, std::unique_ptr<MemoryLink>>
MemoryLink::makePair(std::shared_ptr<VirtualClock> clock)
{
    std::unique_ptr<MemoryLink> a(new MemoryLink(clock));
    std::unique_ptr<MemoryLink> b(new MemoryLink(clock));
    a->peer_ = b.get();
    b->peer_ = a.get();
    return {std::move(a), std::move(b)};
}

MemoryLink::MemoryLink(std::shared_ptr<VirtualClock> clock) : clock_(std::move(clock)) {}

MemoryLink::~MemoryLink()
{
    if (peer_) peer_->peer_ = nullptr;
}

bool MemoryLink::apply(const LineSettings& settings)
{
    if (settings.stopBits == StopBits::OneAndHalf && settings.dataBits != 5) return false;
    settings_ = settings;
    return true;
}

size_t MemoryLink::readAvailable(uint8_t* buffer, size_t size)
{
    size_t n = 0;
    while (n < size && !input_.empty() && input_.front().atMs <= clock_->nowMs()) {
        buffer[n++] = input_.front().byte;
        input_.pop_front();
    }
    return n;
}

bool MemoryLink::waitReadable(int64_t timeoutMs)
{
    if (!input_.empty() && (timeoutMs < 0 || input_.front().atMs <= clock_->nowMs() + timeoutMs)) {
        clock_->advanceTo(input_.front().atMs);
        return true;
    }
    // Nothing will come: a single-threaded pair cannot wait for ever.
    clock_->advance(timeoutMs < 0 ? 0 : timeoutMs);
    return false;
}

void MemoryLink::deliver(int64_t atMs, const uint8_t* data, size_t size)
{
    if (!input_.empty()) atMs = std::max(atMs, input_.back().atMs);
    for (size_t i = 0; i < size; ++i) input_.push_back(Pending{atMs, data[i]});
    log_.insert(log_.end(), data, data + size);
    if (onReceive_) onReceive_(*this);
}

size_t MemoryLink::write(const uint8_t* data, size_t size)
{
    if (!peer_) return 0;
    peer_->deliver(clock_->nowMs(), data, size);
    return size;
}

void MemoryLink::sendAfter(int64_t delayMs, const std::vector<uint8_t>& bytes)
{
    if (peer_) peer_->deliver(clock_->nowMs() + delayMs, bytes.data(), bytes.size());
}

void MemoryLink::setModemLines(bool dtr, bool rts)
{
    const bool changed = dtr != dtr_ || rts != rts_;
    dtr_ = dtr;
    rts_ = rts;
    if (changed && peer_ && peer_->onPeerLines_) peer_->onPeerLines_(*peer_);
}

void MemoryLink::driveInputs(bool cts, bool dsr)
{
    drivesInputs_ = true;
    drivenCts_ = cts;
    drivenDsr_ = dsr;
}

void MemoryLink::raiseRing(bool on)
{
    if (peer_) peer_->extraStatus_ = on ? MS_RING_ON : 0;
}

bool MemoryLink::peerDtr() const { return peer_ && peer_->dtr_; }
bool MemoryLink::peerRts() const { return peer_ && peer_->rts_; }

uint32_t MemoryLink::modemStatus()
{
    if (peer_ && peer_->drivesInputs_) {
        return (peer_->drivenCts_ ? MS_CTS_ON : 0) | (peer_->drivenDsr_ ? MS_DSR_ON : 0) |
               (peerDtr() ? MS_RLSD_ON : 0) | extraStatus_;
    }
    return (peerRts() ? MS_CTS_ON : 0) | (peerDtr() ? MS_DSR_ON | MS_RLSD_ON : 0) | extraStatus_;
}

QueueCounts MemoryLink::queues()
{
    uint32_t ready = 0;
    for (const Pending& p : input_) ready += p.atMs <= clock_->nowMs() ? 1 : 0;
    return QueueCounts{ready, 0};
}

void MemoryLink::purge(bool input, bool)
{
    // Only bytes already arrived are discarded; those still on the way arrive later.
    if (!input) return;
    while (!input_.empty() && input_.front().atMs <= clock_->nowMs()) input_.pop_front();
}

bool MemoryLink::setBreak(bool on)
{
    break_ = on;
    if (peer_ && on) peer_->errors_ |= CE_BREAK;
    return true;
}

uint32_t MemoryLink::takeLineErrors()
{
    const uint32_t bits = errors_;
    errors_ = 0;
    return bits;
}

} // namespace platform::serial
