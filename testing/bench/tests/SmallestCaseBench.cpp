// Two ranges and a plain benchmark: the suite's run takes only the first
// (smallest) case of each, so any larger case reports an error.
#include <benchmark/benchmark.h>

namespace {

void Sized(benchmark::State& state)
{
    for (auto _ : state) {
        if (state.range(0) != 8) state.SkipWithError("a larger case ran in the suite");
    }
}

void BM_Records(benchmark::State& state) { Sized(state); }
BENCHMARK(BM_Records)->Range(8, 512);

void BM_RecordsAndDays(benchmark::State& state) { Sized(state); }
BENCHMARK(BM_RecordsAndDays)->Ranges({{8, 64}, {1, 30}});

void BM_Plain(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
}
BENCHMARK(BM_Plain);

} // namespace
BENCHMARK_MAIN();
