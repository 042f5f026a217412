// What the driver host adds to a full download: 1,680 fake-driver records
// fetched directly from the driver library against the same records through
// Com32 (GetMeasData in the helper process and 1,680 GetMeasDataRecordAt),
// set against the time those records need on the wire at 9600 baud 8N1.
// Counters: direct_ms, com32_ms, added_ms (the difference), wire_ms and
// added_over_wire, which should stay below 0.01.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "DriverListSetup.h"
#include "FakeInstall.h"
#include "VelCom32/VelCom32.h"
#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"
#include "platform/sys/Library.h"
#include "testing/LoadedDriver.h"
#include "testing/TempRegistry.h"

namespace {

using namespace VELCOM32Lib;
using Clock = std::chrono::steady_clock;

constexpr std::int16_t kRecords = 1680;
// A framed-text reading line ("80\t1200\t241228\t0000\t0") with its line end.
constexpr double kWireBytesPerRecord = 23;
// 8N1: a start bit, eight data bits and a stop bit per byte.
constexpr double kWireSecondsPerByte = 10.0 / 9600.0;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_DownloadDirectAndThroughCom32(benchmark::State& state)
{
    beacon::testing::TempRegistry registry;
    auto meterSide = velcom32::testsupport::PublishPort7("velcom32-bench");
    beacon::testing::writeDriverKey(0x5EC0A7E1u);
    velcom32::testsupport::Register("Meter A", "VelFAKE32.so", 1);
    velcom32::testsupport::FakeInstall install;
    install.Script("records 1680\n");

    platform::sys::Library driver;
    platform::sys::Library server;
    if (driver.Load(install.Bin() + "/VelFAKE32.so") != ERROR_SUCCESS ||
        server.Load(install.Bin() + "/VelCom32.so") != ERROR_SUCCESS) {
        state.SkipWithError("the fake driver or VelCom32.so did not load (set BEACON_BIN_DIR)");
        return;
    }
    auto getMeasData = driver.Function<PFN_JX_GetMeasData>("JX_GetMeasData");
    auto registerServer = server.Function<DllRegisterServerFn>("DllRegisterServer");
    platform::com::ComPtr<ICom32> com;
    if (!registerServer || registerServer() != S_OK || com.CreateInstance(CLSID_Com32) != S_OK) {
        state.SkipWithError("Com32 could not be created");
        return;
    }
    BSTR driverName = nullptr, meterName = platform::com::AllocBstr("Meter A");
    std::int32_t result = -1;
    com->GetMtrOnline(&driverName, 7, &meterName, &result);
    SysFreeString(driverName);
    SysFreeString(meterName);
    if (result != 0) {
        state.SkipWithError("the fake meter did not come online");
        return;
    }

    std::vector<MEASUREMENTREC> records(kRecords);
    Clock::duration direct{}, throughCom32{};
    for (auto _ : state) {
        const auto start = Clock::now();
        std::int16_t count = kRecords, days = -1;
        getMeasData(MP_BG, &count, &days, records.data(), 1, 0, 0);
        benchmark::DoNotOptimize(records.data());
        const auto middle = Clock::now();
        count = kRecords;
        com->GetMeasData(MP_BG, &count, &days, 1, 0, 0, &result);
        for (std::int16_t i = 1; i <= count; ++i) {
            MEASUREMENTINFO record{};
            com->GetMeasDataRecordAt(i, &record, &result);
            SysFreeString(record.wsDate);
            SysFreeString(record.wsTime);
            SysFreeString(record.wsInjectionPlace);
        }
        const auto end = Clock::now();
        direct += middle - start;
        throughCom32 += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(end - middle).count());
        if (count != kRecords) {
            state.SkipWithError("Com32 delivered another number of records");
            break;
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    const double wireMs = kRecords * kWireBytesPerRecord * kWireSecondsPerByte * 1000.0;
    const double addedMs = (Ms(throughCom32) - Ms(direct)) / iterations;
    state.counters["direct_ms"] = Ms(direct) / iterations;
    state.counters["com32_ms"] = Ms(throughCom32) / iterations;
    state.counters["added_ms"] = addedMs;
    state.counters["wire_ms"] = wireMs;
    state.counters["added_over_wire"] = addedMs / wireMs;
}
BENCHMARK(BM_DownloadDirectAndThroughCom32)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
