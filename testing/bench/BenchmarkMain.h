#pragma once
// The main of every benchmark program. beacon_add_benchmark includes this
// header ahead of each source, so the BENCHMARK_MAIN() at a source's end runs
// the benchmarks through RunBenchmarks: a run that reported an error (through
// state.SkipWithError) or a filter that matched nothing ends with exit code 1,
// which Google Benchmark's own main does not do.
#include <benchmark/benchmark.h>

namespace beacon::bench {

// Runs the benchmarks the command line selects; 0 when every one ran without
// an error. With BEACON_BENCHMARK_SMALLEST=1 in the environment only the first
// instance of each benchmark runs (for ranges, the smallest size): the test
// suite runs every program that way, once, to see that it still works.
int RunBenchmarks(int argc, char** argv);

} // namespace beacon::bench

#undef BENCHMARK_MAIN
#define BENCHMARK_MAIN()                                                                                               \
    int main(int argc, char** argv) { return ::beacon::bench::RunBenchmarks(argc, argv); }                             \
    int main(int, char**)
