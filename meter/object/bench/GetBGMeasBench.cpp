// A full blood-glucose download of 1,680 records through CoMeter and the real
// driver host with the fake driver: how long the object spends after the
// host's download (fetching the records one call each and converting them),
// against the time 1,680 Solenne result lines need on the wire at 9600 baud
// (10 bits a byte; only the lines' own bytes, so the ratio errs high). The
// goal is a ratio below 0.01: the object must never be what the user waits for.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "testing/MeterInstall.h"
#include "testing/MeterTestEnvironment.h"
#include "VelCom32/VelCom32.h"
#include "VelMeter/VelMeter.h"
#include "drivers/framedtext/tests/sim/FramedMeterSimulator.h"
#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"

namespace {

using namespace VELMETERLib;
using Clock = std::chrono::steady_clock;
using platform::com::ComPtr;
using velmeter::testsupport::InstalledDriver;

constexpr int kRecords = 1680;

double WireSeconds()
{
    std::size_t bytes = 0;
    for (int i = 0; i < kRecords; ++i) {
        char date[8];
        std::snprintf(date, sizeof date, "24%02d%02d", 12 - i / 28 % 12, 28 - i % 28);
        bytes += beacon::framedtext::sim::resultLine(80 + i % 300, "1200", date, 0).size() + 2; // CR LF
    }
    return static_cast<double>(bytes) * 10.0 / 9600.0;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_GetBGMeas1680(benchmark::State& state)
{
    if (!std::getenv("BEACON_BIN_DIR")) ::setenv("BEACON_BIN_DIR", VELMETER_BENCH_BIN_DIR, 1);
    velmeter::testsupport::MeterTestEnvironment env;
    env.Ports({1});
    velmeter::testsupport::MeterInstall install(std::vector<InstalledDriver>{{"VelFAKE32.so", "Fake Meter"}});
    install.FakeScript("records " + std::to_string(kRecords) + "\n");

    ComPtr<IConnection> meter;
    ComPtr<VELCOM32Lib::ICom32> host; // a second host object, for the download alone
    if (meter.CreateInstance(CLSID_CoMeter) != S_OK || host.CreateInstance(VELCOM32Lib::CLSID_Com32) != S_OK) {
        state.SkipWithError("cannot create the objects");
        return;
    }
    std::int16_t port = 1;
    std::int32_t changed = 0, result = 1;
    BSTR driver = platform::com::AllocBstr(""), meterName = platform::com::AllocBstr("");
    host->GetMtrOnline(&driver, 1, &meterName, &result);
    SysFreeString(driver);
    SysFreeString(meterName);
    if (result != 0 || meter->Connect(&port, &changed) != S_OK) {
        state.SkipWithError("no meter online");
        return;
    }
    ComPtr<IDownload> download = meter.As<IDownload>();
    double afterHost = 0.0;
    for (auto _ : state) {
        std::int16_t count = kRecords, days = -1;
        const auto hostStart = Clock::now();
        host->GetMeasData(1, &count, &days, 12, 0, 0, &result);
        const auto hostTime = Clock::now() - hostStart;

        _S_DIARY_DATA* records = nullptr;
        std::int16_t converted = 0;
        const auto start = Clock::now();
        const HRESULT hr = download->GetBGMeas(&records, &converted, 12.0);
        afterHost = Seconds(Clock::now() - start) - Seconds(hostTime);
        CoTaskMemFree(records);
        if (hr != S_OK || converted != kRecords) {
            state.SkipWithError("download failed");
            break;
        }
    }
    state.counters["after_host_s"] = afterHost;
    state.counters["wire_s"] = WireSeconds();
    state.counters["ratio"] = afterHost / WireSeconds();
}
BENCHMARK(BM_GetBGMeas1680)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
