/*
 * Connects two links in memory by queueing each written byte at the other end with an arrival time
 * on the shared clock; a byte becomes readable once the clock reaches that time. Waiting and
 * sleeping move the clock, and on a modelled wire they stop at each arrival so the far end's
 * handler can answer in time. Without the wire model, a handler runs only inside the delivering
 * call. Each end points at its peer without owning it, and the queue stays sorted by arrival.
 */
#include "platform/serial/MemoryLink.h"

#include <algorithm>

#include "platform/serial/src/WireSampling.h"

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
    // Clears the survivor's pointer, after which its writes return 0 and its status shows no peer
    // lines.
    if (peer_) peer_->peer_ = nullptr;
}

bool MemoryLink::apply(const LineSettings& settings)
{
    // Same rule as the real terminal back end, so a test sees the same refusal.
    if (settings.stopBits == StopBits::OneAndHalf && settings.dataBits != 5) return false;
    settings_ = settings;
    return true;
}

size_t MemoryLink::readAvailable(uint8_t* buffer, size_t size)
{
    size_t n = 0;
    // Looking at the front alone is enough, because deliver keeps arrival times from decreasing.
    while (n < size && !input_.empty() && input_.front().atUs <= clock_->nowUs()) {
        buffer[n++] = input_.front().byte;
        input_.pop_front();
    }
    return n;
}

bool MemoryLink::waitReadable(int64_t timeoutMs)
{
    // In microseconds, like the arrivals: a 2 ms wait begun at 1500 us ends at 3500 us.
    const int64_t deadlineUs = clock_->nowUs() + std::max<int64_t>(0, timeoutMs) * 1000;
    for (;;) {
        int64_t peerUs = 0;
        const bool peerDue = handlerDue(peerUs);
        // Input wins only if it arrives no later than the far end's next byte; otherwise that
        // handler must run first, at its own time.
        if (!input_.empty() && (timeoutMs < 0 || input_.front().atUs <= deadlineUs) &&
            (!peerDue || input_.front().atUs <= peerUs)) {
            clock_->advanceToUs(input_.front().atUs);
            return true;
        }
        // The far end may answer what reaches it meanwhile.
        if (!peerDue || peerUs > deadlineUs) break;
        runTo(peerUs);
    }
    // Nothing will come: a single-threaded pair cannot wait for ever.
    runTo(deadlineUs);
    return false;
}

void MemoryLink::sleepMs(uint32_t ms) { runTo(clock_->nowUs() + static_cast<int64_t>(ms) * 1000); }

// Gives a time no earlier than now, so a byte that arrived before but was left untaken counts as
// due immediately. False unless the wire is modelled and the peer has a handler.
bool MemoryLink::handlerDue(int64_t& atUs) const
{
    if (!wire_ || !peer_ || !peer_->onReceive_ || peer_->input_.empty()) return false;
    atUs = std::max(peer_->input_.front().atUs, clock_->nowUs());
    return true;
}

void MemoryLink::runTo(int64_t targetUs)
{
    int64_t atUs = 0;
    while (handlerDue(atUs) && atUs <= targetUs) {
        // The queue size tells whether the handler consumed anything; without that check an idle
        // handler would keep the loop going at the same instant.
        const size_t before = peer_->input_.size();
        clock_->advanceToUs(atUs);
        peer_->onReceive_(*peer_);
        if (peer_->input_.size() == before) break; // the handler takes nothing: leave its bytes queued
    }
    clock_->advanceToUs(targetUs);
}

void MemoryLink::deliver(int64_t atUs, const uint8_t* data, size_t size)
{
    // A byte cannot overtake those already queued: with one due at 5000 us, a write at 1000 us
    // also arrives at 5000.
    if (!input_.empty()) atUs = std::max(atUs, input_.back().atUs);
    for (size_t i = 0; i < size; ++i) input_.push_back(Pending{atUs, data[i]});
    log_.insert(log_.end(), data, data + size);
    // Runs at once, even for bytes due later; the handler's readAvailable then returns nothing
    // until the clock gets there.
    if (onReceive_) onReceive_(*this);
}

size_t MemoryLink::write(const uint8_t* data, size_t size)
{
    if (!peer_) return 0;
    if (wire_)
        transmit(clock_->nowUs(), data, size);
    else
        peer_->deliver(clock_->nowUs(), data, size);
    return size;
}

void MemoryLink::sendAfter(int64_t delayMs, const std::vector<uint8_t>& bytes)
{
    if (!peer_) return;
    const int64_t atUs = clock_->nowUs() + delayMs * 1000;
    if (wire_)
        transmit(atUs, bytes.data(), bytes.size());
    else
        peer_->deliver(atUs, bytes.data(), bytes.size());
}

void MemoryLink::modelWire(bool on)
{
    // Both ends need the flag: the sender checks it in write, the waiting end in handlerDue. Bytes
    // already queued keep their arrival times.
    wire_ = on;
    wireFreeUs_ = clock_->nowUs();
    if (peer_) {
        peer_->wire_ = on;
        peer_->wireFreeUs_ = clock_->nowUs();
    }
}

void MemoryLink::transmit(int64_t startUs, const uint8_t* data, size_t size)
{
    // Bytes queue behind the previous ones: at 19200 baud 8N2 a byte takes 11 / 19200 s, about 573
    // us, so a second one written at the same instant starts that much later.
    const int64_t fromUs = std::max(startUs, wireFreeUs_);
    const WireBytes sent = SampleWire(settings_, peer_->settings_, data, size);
    for (const WireByte& b : sent.bytes) peer_->deliver(fromUs + b.atUs, &b.byte, 1);
    if (sent.framingError) peer_->errors_ |= CE_FRAME;
    // deliver did not run, so the handler is called here to learn that something was sent.
    if (sent.bytes.empty() && peer_->onReceive_) peer_->onReceive_(*peer_);
    wireFreeUs_ = fromUs + sent.lengthUs;
}

void MemoryLink::setModemLines(bool dtr, bool rts)
{
    const bool changed = dtr != dtr_ || rts != rts_;
    // Stored before the handler runs, so its peerDtr and peerRts already show the new state.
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
        // Driven inputs replace CTS and DSR only; DCD still follows the peer's DTR.
        return (peer_->drivenCts_ ? MS_CTS_ON : 0) | (peer_->drivenDsr_ ? MS_DSR_ON : 0) |
               (peerDtr() ? MS_RLSD_ON : 0) | extraStatus_;
    }
    return (peerRts() ? MS_CTS_ON : 0) | (peerDtr() ? MS_DSR_ON | MS_RLSD_ON : 0) | extraStatus_;
}

QueueCounts MemoryLink::queues()
{
    uint32_t ready = 0;
    // Bytes still on the way are not counted. The output queue is 0 because writes hand their
    // bytes straight to the peer.
    for (const Pending& p : input_) ready += p.atUs <= clock_->nowUs() ? 1 : 0;
    return QueueCounts{ready, 0};
}

void MemoryLink::purge(bool input, bool)
{
    // Only bytes already arrived are discarded; those still on the way arrive later.
    if (!input) return;
    while (!input_.empty() && input_.front().atUs <= clock_->nowUs()) input_.pop_front();
}

bool MemoryLink::setBreak(bool on)
{
    break_ = on;
    // The peer records an error when the break is switched on, not when it ends.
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
