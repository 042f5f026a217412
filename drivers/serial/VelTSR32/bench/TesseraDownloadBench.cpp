// A full download of 1000 records through the test build of VelTSR32 over a
// pseudo-terminal with the protocol's own waits. Each iteration connects
// afresh, since a connection reads the memory once and answers later
// downloads from its copy. The counter "wire_ms" is what the download's
// bytes would take at 19200 8N2 (11 bits, 0.57 ms a byte), so time / wire_ms
// is the overhead ratio.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "drivers/serial/VelTSR32/tests/sim/TesseraMeterSimulator.h"
#include "drivers/serial/VelTSR32/tests/sim/TsrRecordEncoder.h"
#include "testing/LoadedDriver.h"
#include "testing/TempRegistry.h"

namespace {

namespace sim = beacon::tessera::sim;

constexpr int16_t kPort = 8;

void BM_FullDownload(benchmark::State& state)
{
    beacon::testing::TempRegistry registry;
    sim::TesseraMeterSimulator meter(sim::Line::PseudoTerminal);
    std::vector<std::array<uint8_t, 8>> records;
    for (int i = 0; i < 1000; ++i)
        records.push_back(sim::EncodeRecord(
            sim::StoredRecord{2020 + i / 400, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 0, 1,
                              static_cast<uint32_t>(40 + i % 500) << 8}));
    meter.setRecords(records);
    beacon::testing::pointComAt(kPort, meter.devicePath(), true); // the protocol's own waits
    beacon::testing::LoadedDriver drv("../TestBin/VelTSR32_simunlock");
    size_t bytes = 0;
    for (auto _ : state) {
        char driverName[JX_NAME_SIZE] = {}, meterName[JX_NAME_SIZE] = {};
        if (drv.getMtrOnline(driverName, kPort, meterName) != 0) {
            state.SkipWithError("meter not online");
            return;
        }
        const size_t before = meter.bytesOnLine();
        std::vector<MEASUREMENTREC> out(1000);
        int16_t count = 1000;
        int16_t days = -1;
        if (drv.getMeasData(MP_BG, &count, &days, out.data(), 0, 0, 0) != 0 || count != 1000) {
            state.SkipWithError("download failed");
            return;
        }
        bytes = meter.bytesOnLine() - before;
        drv.setMtrOffline();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["wire_ms"] = static_cast<double>(bytes) * 11.0 * 1000.0 / 19200.0;
}
BENCHMARK(BM_FullDownload)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
