// CoMeter created by class identifier in a temporary installation, over the
// real driver host: the Solenne driver against its simulated meter, and the
// fake driver where the host itself must fail.
#include "CoMeterEndToEndTest.h"
#include "drivers/serial/VelTSR32/tests/TsrLanguageFileBuilder.h"
#include "drivers/serial/VelTSR32/tests/sim/TsrRecordEncoder.h"
#include <chrono>
#include <thread>

namespace velmeter::testsupport {
namespace {

// Checks CoMeter from its public interfaces down to what a simulated device receives. A test first
// arranges the ports, the driver and the meter's memory, then creates the object, connects and
// downloads, because the object works with the installation it finds. Outcomes show in three
// places: returned codes and records, the lines of env.Log(), and the simulator's own state. The
// fixture's meter and install are references into env, so resetting or replacing them changes the
// environment itself. Where a test needs a host call that may still answer E_NOTIMPL, it probes a
// host first and skips.
TEST_F(CoMeterEndToEndTest, SolenneOnTheAskedPortDeliversItsLinesFieldByField)
{
    Solenne(2);
    // Five lines, newest first: 80 on 28 June at noon, 81 on 27 June, down to 84 on 24 June. The
    // loop below derives its expected dates and values from the same index, so the download must
    // keep this order.
    const std::vector<std::string> lines = Readings(5);
    meter->setLines(lines);
    ComPtr<IConnection> object = Create();
    std::int16_t port = 2;
    // Starts at -1 so that the 0 expected below proves Connect wrote it: the meter was on the port
    // asked for.
    std::int32_t changed = -1;
    ASSERT_EQ(object->Connect(&port, &changed), S_OK);
    EXPECT_EQ(port, 2);
    EXPECT_EQ(changed, 0);

    std::vector<_S_DIARY_DATA> records;
    ASSERT_EQ(Download(object, &records), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(lines[static_cast<std::size_t>(i)]);
        const _S_DIARY_DATA& r = records[static_cast<std::size_t>(i)];
        EXPECT_EQ(r.dtDateTime, platform::sys::MakeDate(2024, 6, 28 - i, 12, 0, 0));
        SYSTEMTIME day{};
        ASSERT_TRUE(platform::sys::DateToSystemTime(r.dtDateTime, day));
        // SYSTEMTIME counts weekdays from Sunday as 0, the record one higher. 28 June 2024 is a
        // Friday, so wDayOfWeek is 5 and the record must hold 6.
        EXPECT_EQ(r.eDayOfWeek, day.wDayOfWeek + 1);
        // Exact comparison is fine here, since small whole numbers have no rounding in floating
        // point.
        EXPECT_EQ(r.bGValue, 80.0 + i);
        EXPECT_EQ(r.eMeterRange, MTRANGE_IN_RANGE);
        EXPECT_EQ(r.dwMeterFlags, 0u);
        EXPECT_EQ(r.eMealTag, TMBLK_NONE);
        EXPECT_EQ(r.eEvents[0], EVNT_NONE);
    }
    EXPECT_TRUE(env.Log().empty());
}

TEST_F(CoMeterEndToEndTest, TheScanFindsTheMeterOnAnotherPort)
{
    struct Case {
        const char* name;
        std::int16_t asked;
        std::set<int> present; // besides COM3, where the meter is
        // Ports that must have been sent something although no meter answers there. An absent port
        // that was asked for is not listed, as nothing can arrive on it.
        std::vector<int> tried;
    };
    const std::vector<Case> cases = {
        {"port 1 asked", 1, {1, 2}, {1, 2}},
        {"absent port 4 asked", 4, {1}, {1}},
    };
    for (const Case& c : cases) {
        // Replaces the simulator and the ports for this case, so it has to come before Create. The
        // object of the previous case is already gone, as it lived only inside its own turn of the
        // loop.
        Solenne(3, c.present);
        ComPtr<IConnection> object = Create();
        std::int16_t port = c.asked;
        std::int32_t changed = -1;
        ASSERT_EQ(object->Connect(&port, &changed), S_OK) << c.name;
        // The port argument goes both ways: the asked port in, the found one out. Asking for 1
        // must come back as 3 with changed set to 1, which is how a caller learns the new port.
        EXPECT_EQ(port, 3) << c.name;
        EXPECT_EQ(changed, 1) << c.name;
        // Bytes received on the port show that the scan really tried it before it reached COM3.
        for (int tried : c.tried) EXPECT_GT(env.Received(tried), 0u) << c.name << " COM" << tried;
        EXPECT_FALSE(meter->commands().empty()) << c.name;
        // The simulator was given no lines, so 0 means a working connection to an empty meter; a
        // failed download would give -1.
        EXPECT_EQ(Download(object), 0) << c.name;
    }
}

TEST_F(CoMeterEndToEndTest, NoMeterAnywhere)
{
    // Sets up the driver and port 1 first; the two steps after it take the meter away while the
    // driver stays installed.
    Solenne(4, {1});
    meter.reset(); // COM4 points at a line nobody serves any more
    env.Ports({1});
    ComPtr<IConnection> object = Create();
    std::int16_t port = 1;
    std::int32_t changed = -1;
    EXPECT_EQ(object->Connect(&port, &changed), E_MTR_NO_METER);
    // Returned, not logged: the log holds only the driver host's own notes.
    for (const std::string& entry : env.Log()) EXPECT_EQ(entry.rfind("VelCom32\t", 0), 0u) << entry;
    // The failed Connect leaves the meter offline, so the download is refused, and unlike the
    // Connect it adds a log line of its own.
    EXPECT_EQ(Download(object), -1);
    EXPECT_EQ(env.Log().back(), "E_MTR_METER_OFFLINE\t");
}

TEST_F(CoMeterEndToEndTest, AMeterFallingSilentFailsTheDownloadButStaysConnected)
{
    struct Case {
        const char* name;
        beacon::framedtext::sim::Faults faults;
    };
    const std::vector<Case> cases = {
        {"after frames", {.stopAfterFrames = 3}},
        {"inside a frame", {.stopInsideFrame = true}},
    };
    // One meter and one connection serve both cases, because the point is that the fault does not
    // end the connection. Connecting again inside the loop would hide a lost one.
    Solenne(1);
    meter->setLines(Readings(4));
    ComPtr<IConnection> object = Create();
    Connect(object, 1);
    for (const Case& c : cases) {
        meter->setFaults(c.faults);
        // A non-null pointer that must never be followed, and a count of 7, make it visible that
        // the failing call clears both outputs. A caller may then free the pointer without
        // checking the result.
        _S_DIARY_DATA* records = reinterpret_cast<_S_DIARY_DATA*>(1);
        std::int16_t count = 7;
        EXPECT_EQ(object.As<IDownload>()->GetBGMeas(&records, &count, 12.0), E_MTR_METER_ERR) << c.name;
        EXPECT_EQ(records, nullptr) << c.name;
        EXPECT_EQ(count, 0) << c.name;
        EXPECT_EQ(env.Log().back(), "E_MTR_METER_ERR\tGetMeasData(MP_BG) Class: 3, ID: 102") << c.name;
        // Ends the fault before the repeat download, which has no Connect in front of it and must
        // still deliver all 4 lines.
        meter->setFaults({});
        EXPECT_EQ(Download(object), 4) << c.name; // still online, and whole again
    }
}

TEST_F(CoMeterEndToEndTest, ADriverCrashLeavesTheMeterOfflineUntilTheNextConnect)
{
    // The script makes the fake driver crash when its JX_GetMeasData is called, so connecting
    // still works and the download is the first thing to fail.
    Fake("crash JX_GetMeasData\n");
    ComPtr<IConnection> object = Create();
    Connect(object, 1);
    _S_DIARY_DATA* records = reinterpret_cast<_S_DIARY_DATA*>(1);
    std::int16_t count = 7;
    EXPECT_EQ(object.As<IDownload>()->GetBGMeas(&records, &count, 12.0), E_MTR_VELCOM_EXCEPTION);
    EXPECT_EQ(records, nullptr);
    EXPECT_EQ(count, 0);
    // Compares the whole log, not just its last line: connecting logged nothing and the crash is
    // reported once, with the driver named.
    EXPECT_EQ(env.Log(), std::vector<std::string>{"E_MTR_VELCOM_EXCEPTION\tCMeterData::GetBGMeas: Caught unhandled "
                                                  "exception from VELCOM GetMeasData(MP_BG).  Meter driver: "
                                                  "VelFAKE32.so"});
    // The crash has put the meter offline, so this download is refused with the offline error
    // instead of reporting the exception a second time.
    EXPECT_EQ(Download(object), -1);
    EXPECT_EQ(env.Log().back(), "E_MTR_METER_OFFLINE\t");

    // Only the script changes; object and installation stay. Recovery therefore has to come from
    // the Connect that follows.
    install->FakeScript("records 3\n");
    Connect(object, 1);
    EXPECT_EQ(Download(object), 3);
}

TEST_F(CoMeterEndToEndTest, OneHostServesTwoObjectsAndTheLastSignsTheMeterOff)
{
    Solenne(1);
    meter->setLines(Readings(3));
    ComPtr<IConnection> first = Create();
    ComPtr<IConnection> second = Create();
    // Only the first object connects. The second one downloads below without a Connect of its own,
    // because both share the host and its connection.
    Connect(first, 1);
    // Drops the only reference to the first object. Were the meter signed off here, the download
    // through the second would fail.
    first = nullptr;
    EXPECT_EQ(Download(second), 3);
    EXPECT_EQ(meter->signOffs(), 0);
    second = nullptr;
    // The sign-off travels through the helper process to the simulated meter's
    // thread; give it a bounded time to arrive on a loaded machine.
    for (int i = 0; i < 500 && meter->signOffs() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Reached as soon as a sign-off is seen, or after 500 waits of 10 ms, about 5 seconds, in
    // which case the count is still 0 and this fails.
    EXPECT_EQ(meter->signOffs(), 1);
    EXPECT_TRUE(env.Log().empty());
}

TEST_F(CoMeterEndToEndTest, WithoutTheDriverHostThereIsNoMeterObject)
{
    env.Ports({});
    // Replaces the installation with one that has no drivers and, through the false, no driver
    // host. It must be in place before the object is created.
    install = std::make_unique<MeterInstall>(std::vector<InstalledDriver>{}, false);
    // Created by hand, since the fixture's Create expects S_OK.
    ComPtr<IConnection> object;
    EXPECT_EQ(object.CreateInstance(CLSID_CoMeter), E_MTR_NO_COM32);
    // Pins the numeric value callers see. HRESULT is signed, so the cast is needed to compare it
    // with a constant whose top bit, the failure bit, is set.
    EXPECT_EQ(static_cast<std::uint32_t>(E_MTR_NO_COM32), 0xCFCA0009u);
}

TEST_F(CoMeterEndToEndTest, SolenneIdentity)
{
    Solenne(1);
    // The probe runs on a host of its own with no meter connected, so it can only tell whether the
    // call exists: E_NOTIMPL skips the test, and another failure lets it go on.
    if (HostLacks([](VELCOM32Lib::ICom32* host) {
            BSTR text = nullptr;
            std::int32_t result = 1;
            // The result is kept so that the string can be freed before returning; SysFreeString
            // accepts null, which covers a call that set nothing.
            const HRESULT hr = host->GetMtrConfig(CI_MODELNUM, &text, &result);
            SysFreeString(text);
            return hr;
        })) {
        GTEST_SKIP() << "the driver host does not read configuration items yet";
    }
    ComPtr<IConnection> object = Create();
    Connect(object, 1);
    // Both strings belong to the caller after the call, hence the two frees at the end.
    BSTR model = nullptr, serial = nullptr;
    ASSERT_EQ(object.As<IAboutMeter>()->GetMeterIdent(&model, &serial), S_OK);
    EXPECT_EQ(platform::com::BstrToUtf8(model), "1100");
    EXPECT_EQ(platform::com::BstrToUtf8(serial), "1234567890");
    SysFreeString(model);
    SysFreeString(serial);
}

TEST_F(CoMeterEndToEndTest, SolenneClearing)
{
    Solenne(1);
    if (HostLacks([](VELCOM32Lib::ICom32* host) {
            std::int32_t result = 1;
            return host->ResetMtr(RI_MEMORY, &result);
        })) {
        GTEST_SKIP() << "the driver host does not reset meters yet";
    }
    // Stored after the probe, which may itself have asked for a reset, so three lines are
    // certainly there when the clearing starts.
    meter->setLines(Readings(3));
    ComPtr<IConnection> object = Create();
    Connect(object, 1);
    EXPECT_EQ(object.As<IReset>()->ClearMemory(), S_OK);
    // Looks into the simulator, so a success code alone is not enough: the command must have
    // reached the meter. The download after it shows that the connection survives the clearing.
    EXPECT_TRUE(meter->lines().empty());
    EXPECT_EQ(Download(object), 0);
}

TEST_F(CoMeterEndToEndTest, SolenneHasNoKetonesNorPumpData)
{
    Solenne(1);
    // Two separate calls are needed below, so lacking either one skips the test; the second probe
    // runs only if the first call exists.
    if (HostLacks([](VELCOM32Lib::ICom32* host) {
            std::int16_t count = 0;
            std::int32_t result = 1;
            return host->GetParameterConfig(&count, &result);
        }) ||
        HostLacks([](VELCOM32Lib::ICom32* host) {
            std::int16_t count = 0;
            std::int32_t result = 1;
            return host->GetBolus(&count, 0, &result);
        })) {
        GTEST_SKIP() << "the driver host does not read parameters or pump data yet";
    }
    ComPtr<IConnection> object = Create();
    Connect(object, 1);
    auto download = object.As<IDownload>();
    _S_PARAM_DATA* params = nullptr;
    _S_PUMP_DATA* pump = nullptr;
    std::int16_t count = 0;
    // Not supported is an answer here and not an error, so the log must still be empty at the end.
    EXPECT_EQ(download->GetParamMeas(PARAM_KETONES, &params, &count), S_MTR_NOT_SUPPORTED);
    for (_E_PUMP_DATA kind : {PUMP_BOLUS, PUMP_TEMP_BASAL, PUMP_SQ_WAVE_BOLUS}) {
        EXPECT_EQ(download->GetPumpMeas(kind, &pump, &count), S_MTR_NOT_SUPPORTED) << kind;
    }
    EXPECT_TRUE(env.Log().empty());
}

TEST_F(CoMeterEndToEndTest, RavelCannotBeClearedWhichIsNoFailure)
{
    Simulate(kRavel, kRavelDriver, 1, {});
    if (HostLacks([](VELCOM32Lib::ICom32* host) {
            std::int32_t result = 1;
            return host->ResetMtr(RI_MEMORY, &result);
        })) {
        GTEST_SKIP() << "the driver host does not reset meters yet";
    }
    ComPtr<IConnection> object = Create();
    Connect(object, 1);
    // The driver's refusal comes back as a code the caller can tell from S_OK, and no log line is
    // written for it.
    EXPECT_EQ(object.As<IReset>()->ClearMemory(), S_MTR_NOT_SUPPORTED);
    EXPECT_TRUE(env.Log().empty());
}

TEST_F(CoMeterEndToEndTest, RavelKetonesAndHbA1c)
{
    Simulate(kRavel, kRavelDriver, 1, {});
    if (HostLacks([](VELCOM32Lib::ICom32* host) {
            std::int16_t count = 0;
            std::int32_t result = 1;
            return host->GetParameterConfig(&count, &result);
        })) {
        GTEST_SKIP() << "the driver host does not read parameters yet";
    }
    using beacon::framedtext::sim::resultLine;
    // Ketones and HbA1c travel as extra fields on lines with a glucose value of 0: "2\t12" is read
    // back as ketones 12.0, "3\t6.5" as HbA1c 6.5. The plain 140 between them must turn up in
    // neither download.
    meter->setLines({resultLine(0, "0900", "240102", 0, {"2\t12"}), resultLine(140, "0800", "240102", 0),
                     resultLine(0, "0700", "240101", 0, {"3\t6.5"})});
    ComPtr<IConnection> object = Create();
    Connect(object, 1);
    struct Case {
        _E_MEAS_PARAM param;
        double value;
        DATE when;
    };
    const Case cases[] = {{PARAM_KETONES, 12.0, platform::sys::MakeDate(2024, 1, 2, 9, 0, 0)},
                          {PARAM_HBA1C, 6.5, platform::sys::MakeDate(2024, 1, 1, 7, 0, 0)}};
    for (const Case& c : cases) {
        _S_PARAM_DATA* records = nullptr;
        std::int16_t count = 0;
        ASSERT_EQ(object.As<IDownload>()->GetParamMeas(c.param, &records, &count), S_OK) << c.param;
        // Stops the test if nothing came, because records[0] is read next.
        ASSERT_EQ(count, 1) << c.param;
        EXPECT_EQ(records[0].eMeasCategory, c.param);
        EXPECT_EQ(records[0].dValue, c.value);
        EXPECT_EQ(records[0].dtDateTime, c.when);
        CoTaskMemFree(records);
    }
    EXPECT_TRUE(env.Log().empty());
}

// A Tessera whose pump memory holds a record with an impossible date (and
// one whose bytes do not add up) beside good ones: every pump kind still
// downloads, the impossible one with no date (which the merge leaves out),
// the damaged one not at all, and the readings are untouched.
TEST_F(CoMeterEndToEndTest, TesseraPumpRecordsWithImpossibleDatesComeWithoutADate)
{
    using beacon::tessera::sim::EncodeRecord;
    using beacon::tessera::sim::StoredRecord;
    env.SimulateTessera(1, beacon::tessera::testing::LanguageFileBuilder().build());
    // stored goes into the record as its type code, and own holds the bits particular to that
    // kind.
    struct Kind {
        _E_PUMP_DATA kind;
        int stored;
        std::uint32_t own;
    };
    const Kind kinds[] = {{PUMP_BOLUS, 13, 4u << 19 | 25u << 8},
                          {PUMP_TEMP_BASAL, 12, 1u << 22 | 30u << 16 | 12u << 8},
                          {PUMP_SQ_WAVE_BOLUS, 14, 2u << 22 | 5u << 16 | 7u << 8}};
    std::vector<std::array<std::uint8_t, 8>> memory = {EncodeRecord(StoredRecord{2024, 5, 17, 8, 30, 0, 1, 120u << 8}),
                                                       EncodeRecord(StoredRecord{2024, 5, 17, 8, 20, 0, 1, 110u << 8})};
    for (const Kind& k : kinds) {
        memory.push_back(EncodeRecord(StoredRecord{2024, 6, 31, 8, 15, k.stored, 1, k.own})); // 31 June
        auto damaged = EncodeRecord(StoredRecord{2024, 5, 17, 8, 12, k.stored, 1, k.own});
        // Changing one byte after encoding breaks the sum, whatever the byte was, as even 255
        // wraps to a different value.
        damaged[7] = static_cast<std::uint8_t>(damaged[7] + 1);
        memory.push_back(damaged);
        memory.push_back(EncodeRecord(StoredRecord{2024, 5, 17, 8, 10, k.stored, 1, k.own}));
    }
    env.tessera->setRecords(memory);
    env.tessera->setConfig(6, "1000"); // the meter's capacity, which sizes the download
    // The set-up items a download reads (its unit and targets among them).
    for (const auto& [code, value] : std::vector<std::pair<std::string, std::string>>{
             {"1", "20261214"}, {"2", "093000"}, {"3", "mg/dL"}, {"4", "70"}, {"5", "180"}, {"6", "60"}, {"F", "0"},
             {"G", "1\t2\t3"}})
        env.tessera->setSetup(code, value);
    ComPtr<IConnection> object = Create();
    Connect(object, 1);

    std::vector<_S_DIARY_DATA> readings;
    ASSERT_EQ(Download(object, &readings), 2) << ::testing::PrintToString(env.Log());
    // The reading's value sits from bit 8 upwards in the stored record, so 120u << 8 must come
    // back as 120.0, and the newer 08:30 reading comes first.
    EXPECT_EQ(readings[0].bGValue, 120.0);
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.kind);
        _S_PUMP_DATA* records = nullptr;
        std::int16_t count = 0;
        ASSERT_EQ(object.As<IDownload>()->GetPumpMeas(k.kind, &records, &count), S_OK);
        // Three records of the kind were stored and the damaged one is dropped, which leaves two,
        // in stored order: 31 June first, then 17 May at 08:10.
        ASSERT_EQ(count, 2);
        // A zero date together with an unknown weekday marks the impossible date; the record
        // itself is kept.
        EXPECT_EQ(records[0].dtDateTime, 0.0);
        EXPECT_EQ(records[0].eDayOfWeek, DAY_UNKNOWN);
        EXPECT_EQ(records[1].dtDateTime, platform::sys::MakeDate(2024, 5, 17, 8, 10, 0));
        CoTaskMemFree(records);
    }
    // The readings read again after the pump data are the same two.
    EXPECT_EQ(Download(object), 2);
}

} // namespace
} // namespace velmeter::testsupport
