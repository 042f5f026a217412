#pragma once
// The device's end of a serial line for a simulated device: a pseudo-terminal
// served by the line's own thread, or the far end of the in-memory pair,
// published for Port::open in this process, where the device answers on the
// pair's virtual clock (a silent device costs no real time). Either way the
// device sees each byte with the time it arrived and sends at a time it picks.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/serial/MemoryLink.h"
#include "platform/serial/PseudoTerminal.h"

namespace beacon::testing {

class SimulatedLine {
public:
    enum class Kind { PseudoTerminal, Memory };
    // Called for every byte the port sends, in order, with its arrival time on
    // the line's clock: on the line's thread for a pseudo-terminal, inside the
    // port's write for the in-memory pair.
    using ByteHandler = std::function<void(uint8_t byte, int64_t atMs)>;

    SimulatedLine(Kind kind, ByteHandler handler);
    ~SimulatedLine();
    SimulatedLine(const SimulatedLine&) = delete;
    SimulatedLine& operator=(const SimulatedLine&) = delete;

    Kind kind() const { return kind_; }
    // What BEACON_COM<n> names for a port to open: the pseudo-terminal's device
    // path or "memory:<name>".
    const std::string& devicePath() const { return path_; }
    int64_t nowMs() const;
    // Sends bytes at atMs (at once when that has passed). A pseudo-terminal's
    // thread sleeps until then, taking in nothing meanwhile, as a busy device would.
    void send(const std::string& bytes, int64_t atMs);
    // Returns once the device has handled every byte the port sent before the
    // call, so that what a test changes in the device next acts only on later
    // bytes. A pseudo-terminal's thread may lag behind the line on a loaded
    // machine; the in-memory pair hands each byte over inside the port's write.
    void settle();
    // The speed the port set the line to, in baud; 0 when unknown.
    unsigned baud() const;
    // The device's end of the in-memory pair (null on a pseudo-terminal), for
    // tests that model what a cable does with the modem lines.
    platform::serial::MemoryLink* memoryEnd() const { return far_.get(); }

private:
    void pump();

    Kind kind_;
    ByteHandler handler_;
    std::string path_;
    std::unique_ptr<platform::serial::PseudoTerminal> pty_;
    std::shared_ptr<platform::serial::VirtualClock> clock_;
    std::unique_ptr<platform::serial::MemoryLink> far_;
    std::atomic<bool> stop_{false};
    // The pseudo-terminal thread's rounds (one byte taken and handled, or a
    // wait that found none), counted for settle().
    std::mutex pumpMutex_;
    std::condition_variable pumped_;
    bool inRound_ = false;
    uint64_t rounds_ = 0;
    std::thread thread_;
};

} // namespace beacon::testing
