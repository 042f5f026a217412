// A kind 2 download through VelMRD32, JX_GetMeasData alone, on the in-memory
// pair paced at 9600 8N2 (11 bits, 1.146 ms a byte) with every time-out and
// pause of the protocol. The time is the line's virtual time; the counter
// "ratio" is that time over the wire time of the bytes that crossed.

#include <benchmark/benchmark.h>

#include <vector>

#include "drivers/serial/VelMRD32/tests/MeridelBench.h"
#include "testing/LineSpeedBench.h"

namespace {

using beacon::meridel::MeridelBench;
using beacon::meridel::sim::Result;

void BM_LongDownload(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    MeridelBench b(2, beacon::meridel::sim::Line::Memory);
    std::vector<Result> results;
    for (int i = 0; i < count; ++i) {
        results.push_back(Result{100 + i % 400, 2026, 1 + i % 12, 1 + i % 28, i % 24, i % 60});
    }
    b.meter.setResults(results, count - 1);
    platform::serial::LineSettings meterLine;
    meterLine.stopBits = platform::serial::StopBits::Two;
    b.meter.line().memoryEnd()->apply(meterLine);
    beacon::testing::LineSpeedTimer timer(b.meter.line(), 9600, 11);
    if (b.online() != 0) {
        state.SkipWithError("meter not online");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        const size_t before = b.meter.bytesOnLine();
        timer.start();
        std::vector<MEASUREMENTREC> records;
        if (b.download(records) != 0 || records.size() != static_cast<size_t>(count)) {
            state.SkipWithError("download failed");
            return;
        }
        bytes = b.meter.bytesOnLine() - before;
        timer.stop(state, bytes);
    }
}
// The driver reads the whole memory whatever the count, so one size serves.
BENCHMARK(BM_LongDownload)->Arg(480)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
