#pragma once
// The framework's stopwatch, in seconds, on a clock of milliseconds (the
// port's clock: virtual on the in-memory pair).

#include <cstdint>
#include <functional>
#include <string>

namespace beacon::serialdrv {

class Stopwatch {
public:
    using Clock = std::function<int64_t()>;
    explicit Stopwatch(Clock nowMs) : nowMs_(std::move(nowMs)) {}

    void Start();
    void Stop();
    // Seconds since Start while running; the time between Start and Stop after Stop.
    double Elapsed() const;

private:
    double now() const { return static_cast<double>(static_cast<uint32_t>(nowMs_())) / 1000.0; }
    Clock nowMs_;
    double start_ = 0;
    double elapsed_ = 0;
    bool running_ = false;
};

// The debug trace: takes a line and discards it, so nothing of a download's
// trace reaches a file or a window.
inline void DebugTrace(const std::string&) {}

} // namespace beacon::serialdrv
