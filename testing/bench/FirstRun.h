#pragma once
// The first run of a benchmark's work in a process of its own: the run a
// user waits for starts a new program, whose memory is not yet touched and
// whose allocator holds nothing freed, so it costs more than the later
// rounds of one benchmark process. A benchmark starts this program again
// for one run (RunFirstInNewProcess), which prepares what the run needs
// untimed, times the work once and hands the seconds back; the benchmark
// reports them as its manual time, one repetition per process (FirstRuns),
// with the pages the work touched first (minor faults) and the process's
// peak memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace beacon::bench {

// What the work of a first run cost.
struct FirstRunCost {
    double seconds = -1;       // negative when the work failed
    double cpuSeconds = 0;     // processor time of the work (less load-dependent)
    long firstTouchPages = 0;  // minor page faults during the work
    double peakBytes = 0;      // the process's peak resident memory
};

// Times `work` (true when it succeeded) in a first run's process.
FirstRunCost TimeWork(const std::function<bool()>& work);

// Prepares and then does the work once with the arguments the benchmark
// passed, timed by TimeWork; negative seconds (with `error`) when it failed.
using FirstRun = std::function<FirstRunCost(const std::vector<std::string>& arguments, std::string& error)>;

// Registers the run `name` (at static initialisation, like a benchmark).
bool RegisterFirstRun(const std::string& name, FirstRun run);

// Starts this program again for the run `name` and returns what its work
// cost; negative seconds (with `error`) when the process failed.
FirstRunCost RunFirstInNewProcess(const std::string& name, const std::vector<std::string>& arguments,
                                  std::string& error);

// Does the work of `name` in a new process and reports its seconds as the
// iteration's time, its first-touch pages and the process's peak memory as
// counters; an error skips the benchmark.
void TimeFirstRun(benchmark::State& state, const std::string& name, const std::vector<std::string>& arguments);

// For Apply: one iteration per repetition, each a new process, five of
// them, with the median and the worst beside the mean.
void FirstRuns(benchmark::internal::Benchmark* benchmark);

// In the program started for a run: does it and prints its seconds. Used by
// the benchmark main; false when the command line names no run.
bool RunRequestedFirstRun(int argc, char** argv, int& exitCode);

} // namespace beacon::bench
