// A download of the stored records through the test build of VelTSR32,
// JX_GetMeasData alone, on the in-memory pair paced at 19200 8N2 (11 bits,
// 0.57 ms a byte) with every wait of the protocol. Each iteration connects
// afresh, untimed, since a connection reads the memory once and answers later
// downloads from its copy. The time is the line's virtual time; the counter
// "ratio" is that time over the wire time of the bytes that crossed.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "drivers/serial/VelTSR32/tests/sim/TesseraMeterSimulator.h"
#include "drivers/serial/VelTSR32/tests/sim/TsrRecordEncoder.h"
#include "testing/LineSpeedBench.h"
#include "testing/LoadedDriver.h"
#include "testing/TempRegistry.h"

namespace {

namespace sim = beacon::tessera::sim;

constexpr int16_t kPort = 8;

void BM_Download(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    beacon::testing::TempRegistry registry;
    sim::TesseraMeterSimulator meter(sim::Line::Memory);
    std::vector<std::array<uint8_t, 8>> records;
    for (int i = 0; i < count; ++i)
        records.push_back(sim::EncodeRecord(
            sim::StoredRecord{2020 + i / 400, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 0, 1,
                              static_cast<uint32_t>(40 + i % 500) << 8}));
    meter.setRecords(records);
    beacon::testing::pointComAt(kPort, meter.devicePath(), true);
    beacon::testing::LineSpeedTimer timer(meter.line(), 19200, 11);
    beacon::testing::LoadedDriver drv("../TestBin/VelTSR32_simunlock");
    for (auto _ : state) {
        char driverName[JX_NAME_SIZE] = {}, meterName[JX_NAME_SIZE] = {};
        if (drv.getMtrOnline(driverName, kPort, meterName) != 0) {
            state.SkipWithError("meter not online");
            return;
        }
        const size_t before = meter.bytesOnLine();
        timer.start();
        std::vector<MEASUREMENTREC> out(static_cast<size_t>(count));
        int16_t n = static_cast<int16_t>(count);
        int16_t days = -1;
        if (drv.getMeasData(MP_BG, &n, &days, out.data(), 0, 0, 0) != 0 || n != count) {
            state.SkipWithError("download failed");
            return;
        }
        timer.stop(state, meter.bytesOnLine() - before);
        drv.setMtrOffline();
    }
}
BENCHMARK(BM_Download)->Arg(10)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
