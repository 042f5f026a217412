// A full download of 300 results from a Brisa Plus through VelBRP32 over a
// pseudo-terminal with the protocol's own time-outs and pauses. The counter
// "wire_ms" is what the bytes of one download, both ways, would take at
// 9600 8N1 (10 bits, 1.04 ms a byte), so time / wire_ms is the overhead.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "drivers/serial/VelBRS32/tests/BrisaBench.h"

namespace {

using beacon::brisa::BrisaBench;
namespace sim = beacon::brisa::sim;

void BM_FullBrisaPlusDownload(benchmark::State& state)
{
    BrisaBench b(sim::Model::BrisaPlus);
    ::unsetenv("BEACON_SERIAL_PAUSE_PERCENT");
    ::unsetenv("BEACON_SERIAL_TIMEOUT_PERCENT");
    std::vector<std::string> texts;
    for (int i = 0; i < 300; ++i) texts.push_back(sim::resultText(100 + i % 400, i % 24, i % 60, 1 + i % 28, 1 + i % 12, 26, 0, 0));
    b.meter.setResults(texts);
    if (b.online() != 0) {
        state.SkipWithError("meter not online");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        const size_t before = b.meter.bytes().size() + b.meter.bytesSent();
        std::vector<MEASUREMENTREC> records;
        int16_t count = 300;
        if (b.download(records, count) != 0 || count != 300) {
            state.SkipWithError("download failed");
            return;
        }
        bytes = b.meter.bytes().size() + b.meter.bytesSent() - before;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["wire_ms"] = static_cast<double>(bytes) * 10.0 * 1000.0 / 9600.0;
}
BENCHMARK(BM_FullBrisaPlusDownload)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
