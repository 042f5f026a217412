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

class VirtualClock {
public:
    int64_t nowMs() const { return nowMs_; }
    void advance(int64_t ms) { nowMs_ += ms; }
    void advanceTo(int64_t ms)
    {
        if (ms > nowMs_) nowMs_ = ms;
    }

private:
    int64_t nowMs_ = 0;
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
    void sleepMs(uint32_t ms) override { clock_->advance(ms); }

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

private:
    struct Pending {
        int64_t atMs;
        uint8_t byte;
    };
    explicit MemoryLink(std::shared_ptr<VirtualClock> clock);
    void deliver(int64_t atMs, const uint8_t* data, size_t size);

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
};

} // namespace platform::serial
