// A Brisa Plus download through VelBRP32, JX_GetMeasData alone, on the
// in-memory pair paced at 9600 8N1 (10 bits, 1.04 ms a byte) with every
// time-out and pause of the protocol. The time is the line's virtual time;
// the counter "ratio" is that time over the wire time of the bytes that
// crossed either way.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "drivers/serial/VelBRS32/tests/BrisaBench.h"
#include "testing/LineSpeedBench.h"

namespace {

using beacon::brisa::BrisaBench;
namespace sim = beacon::brisa::sim;

void BM_BrisaPlusDownload(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    BrisaBench b(sim::Model::BrisaPlus, sim::Line::Memory);
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(sim::resultText(100 + i % 400, i % 24, i % 60, 1 + i % 28, 1 + i % 12, 26, 0, 0));
    b.meter.setResults(texts);
    beacon::testing::LineSpeedTimer timer(b.meter.line(), 9600, 10);
    if (b.online() != 0) {
        state.SkipWithError("meter not online");
        return;
    }
    for (auto _ : state) {
        const size_t before = b.meter.bytes().size() + b.meter.bytesSent();
        timer.start();
        std::vector<MEASUREMENTREC> records;
        int16_t n = static_cast<int16_t>(count);
        if (b.download(records, n) != 0 || n != count) {
            state.SkipWithError("download failed");
            return;
        }
        timer.stop(state, b.meter.bytes().size() + b.meter.bytesSent() - before);
    }
}
BENCHMARK(BM_BrisaPlusDownload)->Arg(10)->Arg(300)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
