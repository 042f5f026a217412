// How long a 500-record Solenne download takes over a pseudo-terminal, with
// the protocol's real pauses and time-outs, against the time its bytes need
// on the wire at 9600 baud (8 data bits, no parity, 1 stop bit: 10 bits a byte).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "drivers/api/JxDriverApi.h"
#include "drivers/framedtext/tests/sim/FramedMeterSimulator.h"
#include "testing/TempRegistry.h"

namespace {

using beacon::framedtext::sim::FramedMeterSimulator;

// Times JX_GetMeasData alone: the connection is made and closed while the clock is paused. Going
// online again in each round also makes the driver drop its cache, without which the second round
// would send nothing.
void BM_SolenneDownload500(benchmark::State& state)
{
    beacon::testing::TempRegistry registry; // the driver's defaults, whatever this machine's hive holds
    // The model 540 lies within the 525 to 559 that JX_GetMtrOnline of this driver accepts.
    FramedMeterSimulator meter({{{"4", "540"}, {"5", "42"}, {"6", "500"}}, {}, {'C', 'S', '`', 'a'}});
    std::vector<std::string> lines;
    for (int i = 0; i < 500; ++i) {
        char date[8];
        std::snprintf(date, sizeof date, "24%02d%02d", 12 - i / 28, 28 - i % 28);
        lines.push_back(beacon::framedtext::sim::resultLine(80 + i % 300, "1200", date, 0));
    }
    meter.setLines(lines);
    ::setenv("BEACON_COM5", meter.devicePath().c_str(), 1);
    ::unsetenv("BEACON_SERIAL_PAUSE_PERCENT");
    ::unsetenv("BEACON_SERIAL_TIMEOUT_PERCENT");
    const char* bin = std::getenv("BEACON_BIN_DIR");
    // Without BEACON_BIN_DIR the library is looked for in "Bin" below the working directory.
    // RTLD_LOCAL keeps its JX_ names from serving other libraries.
    void* lib = ::dlopen((std::string(bin ? bin : "Bin") + "/VelSLN32.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        state.SkipWithError("VelSLN32.so not found (set BEACON_BIN_DIR)");
        return;
    }
    auto online = reinterpret_cast<PFN_JX_GetMtrOnline>(::dlsym(lib, "JX_GetMtrOnline"));
    auto offline = reinterpret_cast<PFN_JX_SetMtrOffline>(::dlsym(lib, "JX_SetMtrOffline"));
    auto measData = reinterpret_cast<PFN_JX_GetMeasData>(::dlsym(lib, "JX_GetMeasData"));
    std::vector<MEASUREMENTREC> records(500);
    double wireSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        char driverName[JX_NAME_SIZE], meterName[JX_NAME_SIZE];
        // The driver turns port 5 into "COM5", for which BEACON_COM5 names the simulator's device.
        if (online(driverName, 5, meterName) != 0) {
            state.SkipWithError("meter not online");
            break;
        }
        const size_t before = meter.bytesReceived() + meter.bytesSent();
        state.ResumeTiming();
        // count goes in as the room in records and comes back as the number of results, so
        // anything but 500 is a failed download.
        int16_t count = 500, days = -1;
        if (measData(MP_BG, &count, &days, records.data(), 1, 0, 0) != 0 || count != 500) {
            state.SkipWithError("download failed");
            break;
        }
        state.PauseTiming();
        // Bytes of both directions are added, since the protocol takes turns on the line: 48000
        // bytes would need 50 seconds. The value of the last round is the one reported.
        wireSeconds = static_cast<double>(meter.bytesReceived() + meter.bytesSent() - before) * 10.0 / 9600.0;
        offline();
        state.ResumeTiming();
    }
    state.counters["wire_s"] = wireSeconds;
    ::dlclose(lib);
}
// Real time is what counts here, because the download mostly waits, and processor time would leave
// the waiting out.
BENCHMARK(BM_SolenneDownload500)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
