// A full kind 2 download (480 records) through VelMRD32 over a pseudo-
// terminal with the protocol's own time-outs and pauses. The counter
// "wire_ms" is what the bytes of one download would take at 9600 8N2
// (11 bits, 1.146 ms a byte), so time / wire_ms is the overhead ratio.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <vector>

#include "drivers/serial/VelMRD32/tests/MeridelBench.h"

namespace {

using beacon::meridel::MeridelBench;
using beacon::meridel::sim::Result;

void BM_FullLongDownload(benchmark::State& state)
{
    MeridelBench b(2);
    ::unsetenv("BEACON_SERIAL_PAUSE_PERCENT");
    std::vector<Result> results;
    for (int i = 0; i < 480; ++i) {
        results.push_back(Result{100 + i % 400, 2026, 1 + i % 12, 1 + i % 28, i % 24, i % 60});
    }
    b.meter.setResults(results, 479);
    b.drv = std::make_unique<beacon::testing::LoadedDriver>("VelMRD32");
    if (b.online() != 0) {
        state.SkipWithError("meter not online");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        const size_t before = b.meter.bytesOnLine();
        std::vector<MEASUREMENTREC> records;
        if (b.download(records) != 0 || records.size() != 480) {
            state.SkipWithError("download failed");
            return;
        }
        bytes = b.meter.bytesOnLine() - before;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["wire_ms"] = static_cast<double>(bytes) * 11.0 * 1000.0 / 9600.0;
}
BENCHMARK(BM_FullLongDownload)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
