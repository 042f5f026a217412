// How long a full kind 1 Halvex download (300 records) takes over a
// pseudo-terminal with the protocol's real time-outs, against the time its
// bytes need on the wire at 9600 baud (8 data bits, no parity, 1 stop bit:
// 10 bits a byte).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "drivers/api/JxDriverApi.h"
#include "drivers/framedtext/VelHVX32/tests/sim/HalvexMeterSimulator.h"
#include "testing/TempRegistry.h"

namespace {

using beacon::halvex::sim::HalvexMeterSimulator;
using beacon::halvex::sim::StoredResult;

// Each pass identifies the meter anew, downloads once and signs off. Anything that fails skips the
// benchmark with a message, so a short download is never reported as a fast one.
void BM_HalvexDownload300(benchmark::State& state)
{
    beacon::testing::TempRegistry registry;
    HalvexMeterSimulator meter(1);
    std::vector<StoredResult> results;
    // The day stays within 1 to 28, so the date exists in whatever month it lands. The last
    // record, i = 299, gets month 1 + 10 = 11, day 1 + 19 = 20 and value 379.
    for (int i = 0; i < 300; ++i)
        results.push_back({.year = 2024, .month = 1 + i / 28 % 12, .day = 1 + i % 28, .hour = 12, .value = 80 + i});
    meter.setMemory(0, results);
    ::setenv("BEACON_COM5", meter.devicePath().c_str(), 1);
    ::unsetenv("BEACON_SERIAL_PAUSE_PERCENT");
    ::unsetenv("BEACON_SERIAL_TIMEOUT_PERCENT");
    const char* bin = std::getenv("BEACON_BIN_DIR");
    void* lib = ::dlopen((std::string(bin ? bin : "Bin") + "/VelHVX32.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        state.SkipWithError("VelHVX32.so not found (set BEACON_BIN_DIR)");
        return;
    }
    auto online = reinterpret_cast<PFN_JX_GetMtrOnline>(::dlsym(lib, "JX_GetMtrOnline"));
    auto offline = reinterpret_cast<PFN_JX_SetMtrOffline>(::dlsym(lib, "JX_SetMtrOffline"));
    auto measData = reinterpret_cast<PFN_JX_GetMeasData>(::dlsym(lib, "JX_GetMeasData"));
    std::vector<MEASUREMENTREC> records(320);
    double wireSeconds = 0;
    for (auto _ : state) {
        // Identification has to come before a download and offline() ends the pass; both run with
        // the clock stopped, so the figure covers JX_GetMeasData alone.
        state.PauseTiming();
        char driverName[JX_NAME_SIZE], meterName[JX_NAME_SIZE];
        if (online(driverName, 5, meterName) != 0) {
            state.SkipWithError("meter not online");
            break;
        }
        const size_t before = meter.bytesOnLine();
        state.ResumeTiming();
        // count goes in as the room in the buffer and comes back as the number delivered. With 320
        // offered, exactly 300 shows that the buffer did not cut the download short.
        int16_t count = 320, days = -1;
        if (measData(MP_BG, &count, &days, records.data(), 0, 0, 0) != 0 || count != 300) {
            state.SkipWithError("download failed");
            break;
        }
        state.PauseTiming();
        // The difference leaves out the bytes of identification. The records alone, 300 of 8
        // bytes, make 2400 * 10 / 9600 = 2.5 s, and framing comes on top.
        wireSeconds = static_cast<double>(meter.bytesOnLine() - before) * 10.0 / 9600.0;
        offline();
        state.ResumeTiming();
    }
    state.counters["wire_s"] = wireSeconds;
    ::dlclose(lib);
}
BENCHMARK(BM_HalvexDownload300)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
