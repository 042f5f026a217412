#pragma once
// What one timed step of a benchmark adds to the process's memory: the most
// its resident memory rose above what it held before the step, measured
// outside the timed part.
#include <benchmark/benchmark.h>

#include "platform/sys/ProcessMemory.h"

#include <algorithm>

namespace beacon::bench {

// Runs `step` within a timed iteration of `state`; `peak` keeps the largest
// rise of any step so far (bytes).
template <class Step>
void TimedWithPeak(benchmark::State& state, double& peak, Step step)
{
    state.PauseTiming();
    const double before = platform::sys::ResidentBytes();
    platform::sys::ResetPeakResidentBytes();
    state.ResumeTiming();
    step();
    state.PauseTiming();
    peak = std::max(peak, platform::sys::PeakResidentBytes() - before);
    state.ResumeTiming();
}

} // namespace beacon::bench
