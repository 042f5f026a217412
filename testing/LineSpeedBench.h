#pragma once
// A download timed on the in-memory pair with its wire modelled: each byte
// takes its frame's time at the line's speed, and the iteration's time is
// the pair's virtual time, so the figure is what a real line at that speed
// would take and costs little real time. The counters give the bytes that
// crossed the line either way, their wire time and the ratio of the two.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "testing/SimulatedLine.h"

namespace beacon::testing {

class LineSpeedTimer {
public:
    // Paces the line from now on; bitsPerByte is the frame (11 for 8N2).
    LineSpeedTimer(SimulatedLine& line, uint32_t baud, int bitsPerByte)
        : line_(line), byteMs_(bitsPerByte * 1000.0 / baud)
    {
        line_.memoryEnd()->modelWire(true);
    }
    void start() { startMs_ = line_.nowMs(); }
    // Ends an iteration that moved `bytes` across the line.
    void stop(benchmark::State& state, size_t bytes)
    {
        const double ms = static_cast<double>(line_.nowMs() - startMs_);
        state.SetIterationTime(ms / 1000.0);
        const double wireMs = static_cast<double>(bytes) * byteMs_;
        state.counters["bytes"] = static_cast<double>(bytes);
        state.counters["wire_ms"] = wireMs;
        state.counters["ratio"] = wireMs > 0 ? ms / wireMs : 0;
    }

private:
    SimulatedLine& line_;
    double byteMs_;
    int64_t startMs_ = 0;
};

} // namespace beacon::testing
