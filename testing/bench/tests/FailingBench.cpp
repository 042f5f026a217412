// A benchmark that reports an error: its program must end with a non-zero
// exit, so that its test fails (the test expects that).
#include <benchmark/benchmark.h>

namespace {

void BM_ReportsAnError(benchmark::State& state)
{
    for (auto _ : state) state.SkipWithError("the operation failed");
}
BENCHMARK(BM_ReportsAnError);

} // namespace
BENCHMARK_MAIN();
