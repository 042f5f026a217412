#pragma once
// An in-memory pair of connected links on a virtual clock, for fault tests
// that need exact timing: bytes can arrive late, line errors can be injected,
// and waiting advances the clock instead of sleeping. Single-threaded: the far
// end answers from a callback that runs when bytes reach it.

#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/serial/Link.h"

namespace platform::serial {

// Counts microseconds, so that a byte's time on a modelled wire (0.57 ms at
// 19200 baud 8N2) adds up; everything outside the pair reads milliseconds.
class VirtualClock {
public:
    int64_t nowMs() const { return nowUs_ / 1000; }
    int64_t nowUs() const { return nowUs_; }
    void advance(int64_t ms) { nowUs_ += ms * 1000; }
    void advanceTo(int64_t ms) { advanceToUs(ms * 1000); }
    void advanceToUs(int64_t us)
    {
        if (us > nowUs_) nowUs_ = us;
    }

private:
    int64_t nowUs_ = 0;
};

class MemoryLink final : public Link {
public:
    // Two links wired like a null-modem cable (DTR to DSR and DCD, RTS to CTS).
    static std::pair<std::unique_ptr<MemoryLink>, std::unique_ptr<MemoryLink>>
    makePair(std::shared_ptr<VirtualClock> clock);
    ~MemoryLink() override;

    bool apply(const LineSettings& settings) override;
    size_t readAvailable(uint8_t* buffer, size_t size) override;
    bool waitReadable(int64_t timeoutMs) override;
    size_t write(const uint8_t* data, size_t size) override;
    void setModemLines(bool dtr, bool rts) override;
    uint32_t modemStatus() override;
    QueueCounts queues() override;
    void purge(bool input, bool output) override;
    bool setBreak(bool on) override;
    uint32_t takeLineErrors() override;
    int64_t nowMs() override { return clock_->nowMs(); }
    void sleepMs(uint32_t ms) override;

    // Test hooks on this end.
    // Sends bytes that reach the other end delayMs from now.
    void sendAfter(int64_t delayMs, const std::vector<uint8_t>& bytes);
    // Called whenever bytes written by the other end arrive here.
    void onReceive(std::function<void(MemoryLink&)> handler) { onReceive_ = std::move(handler); }
    // Marks line errors as seen by this end's next takeLineErrors.
    void injectLineErrors(uint32_t bits) { errors_ |= bits; }
    // Rings the other end: it then sees MS_RING_ON.
    void raiseRing(bool on);
    bool peerDtr() const;
    bool peerRts() const;
    // The far end as a modem-line peer (a cable with a loop or a battery):
    // the handler runs whenever the other end changes DTR or RTS, and once
    // driveInputs was called the other end sees CTS and DSR as given here
    // instead of through the null-modem wiring.
    void onPeerLines(std::function<void(MemoryLink&)> handler) { onPeerLines_ = std::move(handler); }
    void driveInputs(bool cts, bool dsr);
    bool breakOn() const { return break_; }
    const LineSettings& settings() const { return settings_; }
    // Everything the other end has ever written, in order (purges do not touch it).
    const std::vector<uint8_t>& received() const { return log_; }
    // Models the wire between both ends from now on: a byte takes its
    // frame's time at the sender's speed (start bit, data bits, parity,
    // stop bits; 11 bits for 8N2) and follows the bytes still on the wire,
    // and a far end with a receive handler takes each byte when it arrives.
    // When the two ends' speed or framing differ at the time a byte is sent,
    // the receiver samples the sender's waveform at its own speed, as a UART
    // would: other bytes arrive, and a stop bit read as 0 is CE_FRAME.
    void modelWire(bool on);

private:
    struct Pending {
        int64_t atUs;
        uint8_t byte;
    };
    explicit MemoryLink(std::shared_ptr<VirtualClock> clock);
    void deliver(int64_t atUs, const uint8_t* data, size_t size);
    // Sends on the modelled wire, starting no earlier than startUs.
    void transmit(int64_t startUs, const uint8_t* data, size_t size);
    // Moves the clock to targetUs, letting the far end's receive handler take
    // each byte at its arrival on the way.
    void runTo(int64_t targetUs);
    // The arrival of the first byte a receive handler has still to take.
    bool handlerDue(int64_t& atUs) const;

    std::shared_ptr<VirtualClock> clock_;
    MemoryLink* peer_ = nullptr;
    std::deque<Pending> input_;
    std::vector<uint8_t> log_;
    std::function<void(MemoryLink&)> onReceive_;
    std::function<void(MemoryLink&)> onPeerLines_;
    bool drivesInputs_ = false;
    bool drivenCts_ = false;
    bool drivenDsr_ = false;
    LineSettings settings_;
    bool dtr_ = false;
    bool rts_ = false;
    bool break_ = false;
    uint32_t errors_ = 0;
    uint32_t extraStatus_ = 0;
    bool wire_ = false;
    int64_t wireFreeUs_ = 0; // when the last byte sent from this end has left the wire
};

} // namespace platform::serial
