// VelRVL32 against a simulated Glimra Ravel: the shared cases and what only
// the Ravel does (five parameters, its set-up items, the faster line).
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "drivers/framedtext/tests/FramedDriverCases.h"

namespace beacon::framedtext {
namespace {

using sim::resultLine;

// googletest calls these generators when it registers the tests, after static initialisation. That
// is why they can use kRavel and kDownloadFaults, which other source files define and build.
BEACON_FRAMED_DRIVER_CASES(VelRVL32, kRavel);

class RavelTest : public ::testing::Test {
protected:
    // Stores two ketone results, 12 and 7, around one blood glucose of 140, and connects. The
    // members below are built before this body runs, so meter and driver are ready. EXPECT is used
    // because an ASSERT cannot return from a constructor.
    RavelTest()
    {
        char driverName[JX_NAME_SIZE], meterName[JX_NAME_SIZE];
        meter.setLines({resultLine(0, "0900", "240102", 0, {"2\t12"}), resultLine(140, "0800", "240102", 0),
                        resultLine(0, "0700", "240101", 0, {"2\t7"})});
        EXPECT_EQ(drv.getMtrOnline(driverName, kTestPort, meterName), 0);
    }
    MeterBench bench{kRavel.profile};
    sim::FramedMeterSimulator& meter = bench.meter;
    LoadedDriver drv{"VelRVL32"};
};

TEST_F(RavelTest, KetonesComeAloneAndBloodGlucoseFromTheSameDownload)
{
    std::vector<MEASUREMENTREC> records(2000);
    int16_t count = 2000, days = -1;
    ASSERT_EQ(drv.getMeasData(MP_KETONES, &count, &days, records.data(), 1, 0, 0), 0) << drv.lastErrorText();
    ASSERT_EQ(count, 2);
    EXPECT_FLOAT_EQ(records[0].value, 12);
    EXPECT_FLOAT_EQ(records[1].value, 7);
    EXPECT_EQ(records[0].flags, 0x10000);
    meter.clearCommands();
    // count came back as 2 from the ketone download and has to be set to the capacity again. The
    // second download must then come from the results already held, without a single command to
    // the meter.
    count = 2000;
    ASSERT_EQ(drv.getMeasData(MP_BG, &count, &days, records.data(), 1, 0, 0), 0);
    ASSERT_EQ(count, 1);
    EXPECT_FLOAT_EQ(records[0].value, 140);
    EXPECT_TRUE(meter.commands().empty());
}

TEST_F(RavelTest, MoreStoredResultsThanItsStoreHoldsAreRefused)
{
    // Only the reported count is raised; three lines are stored. The caller's small capacity is
    // not the reason for the refusal, since a capacity below the number of results merely keeps
    // the newest.
    meter.setFaults(sim::Faults{.reportedCount = 1243});
    std::vector<MEASUREMENTREC> records(10);
    int16_t count = 10, days = -1;
    EXPECT_EQ(drv.getMeasData(MP_BG, &count, &days, records.data(), 1, 0, 0), 1);
    EXPECT_EQ(drv.lastError().number, JX_ERR_DLL_BUFFER_TOO_SMALL);
}

TEST_F(RavelTest, SetupItemsAndTheirLimits)
{
    char text[JX_TEXT_BUFFER_SIZE];
    ASSERT_EQ(drv.getMtrSetup(SI_LOWTARGET, text), 0);
    EXPECT_STREQ(text, "70");
    ASSERT_EQ(drv.getMtrSetup(SI_INSULINTYPES, text), 0);
    // The first byte counts the values that follow: 10, 1, 11 and 2 make four. The literal is
    // split because "\x04" directly followed by "10" would be read as one longer hex escape.
    EXPECT_STREQ(text, "\x04"
                       "10\t1\r11\t2\r");
    ASSERT_EQ(drv.putMtrSetup(SI_INSULINTYPES, text), 0) << drv.lastErrorText();
    EXPECT_EQ(meter.setup("G"), "10\t1\r11\t2"); // the same lines after the count byte
    ASSERT_EQ(drv.putMtrSetup(SI_PATIENTID, "PAT-2"), 0);
    EXPECT_EQ(meter.setup("A"), "PAT-2");
    // A text too long for one frame is refused before anything is sent.
    EXPECT_EQ(drv.putMtrSetup(SI_PATIENTID, std::string(254, 'x').c_str()), 1);
    EXPECT_EQ(drv.lastError().classId, EC_DLL);
    EXPECT_EQ(drv.lastError().number, JX_ERR_DLL_INVALID_PARAMETER);
    // The refused text must leave the earlier "PAT-2" in the meter, neither cut short nor
    // overwritten.
    EXPECT_EQ(meter.setup("A"), "PAT-2");
    EXPECT_EQ(drv.putMtrSetup(SI_DATEFORMAT, "1"), 1);
    EXPECT_EQ(drv.lastError().number, JX_ERR_DLL_NOT_IN_METER);
    meter.setFaults(sim::Faults{.refuseData = true});
    EXPECT_EQ(drv.putMtrSetup(SI_INSULINTYPES, "\x02"
                                               "10\t1"),
              1);
    // Here the driver accepts the text and the meter turns it down, so the error class is the
    // meter's and not the DLL's as in the refusals above.
    EXPECT_EQ(drv.lastError().classId, EC_METER);
    EXPECT_EQ(drv.lastError().number, JX_ERR_METER_OUT_OF_RANGE);
}

TEST_F(RavelTest, CommandTheMeterRefusesIsNotRetried)
{
    // This meter keeps no hypo threshold: it refuses "S" "6" and its status says so.
    meter.clearCommands();
    char text[JX_TEXT_BUFFER_SIZE] = "x";
    EXPECT_EQ(drv.getMtrSetup(SI_HYPOTHRESHOLD, text), 1);
    EXPECT_EQ(drv.lastError().classId, EC_DLL);
    EXPECT_EQ(drv.lastError().number, JX_ERR_DLL_NOT_IN_METER);
    EXPECT_EQ(drv.lastErrorText(), "Feature not implemented in Meter");
    EXPECT_STREQ(text, "");
    // The whole exchange is one "S" command and one status request. A retry would show up as a
    // second "S\t6".
    EXPECT_EQ(meter.commands(), (std::vector<std::string>{"S\t6", "\x0B"}));
}

TEST_F(RavelTest, ParameterSetupCarriesTargetsAndCount)
{
    PARAMETERSETUPINFO entries[5];
    ASSERT_EQ(drv.get<PFN_JX_GetParameterSetup>("JX_GetParameterSetup")(10, entries), 0);
    EXPECT_EQ(entries[0].sParameterId, MP_BG);
    EXPECT_EQ(entries[0].sLowTarget, 70);
    EXPECT_EQ(entries[0].sHighTarget, 180);
    // The count covers all three stored results, two of them ketones, and not just the one
    // blood-glucose value.
    EXPECT_EQ(entries[0].sCountRecords, 3);
    EXPECT_EQ(entries[4].sParameterId, MP_BP_DIAS);
}

// "Accelerate" and "Tekram" of the Ravel's subkey at connect: the speed
// commands, the infrared adapter's switch, and the line speed it ends on.
struct SpeedCase {
    const char* name;
    // An empty optional means the value is not written to the registry at all, which differs from
    // writing 0: without "Tekram" the adapter is switched, with 0 it is not.
    std::optional<uint32_t> accelerate;
    std::optional<uint32_t> tekram;
    bool meterServesSpeed;
    bool speedCommandsSent;
    int adapterSwitches;
    unsigned baud;
};

void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

class RavelSpeedTest : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(RavelSpeedTest, ConnectsAtTheSpeedTheRegistryAsks)
{
    const SpeedCase& c = GetParam();
    sim::MeterProfile profile = kRavel.profile;
    if (c.meterServesSpeed) profile.commands.insert({'X', 'B'});
    MeterBench bench(profile);
    if (c.accelerate) putDriverValue(kRavel.meterName, "Accelerate", *c.accelerate);
    if (c.tekram) putDriverValue(kRavel.meterName, "Tekram", *c.tekram);
    LoadedDriver drv("VelRVL32");
    bringOnline(drv, kRavel); // a refused speed change still connects
    const auto commands = bench.meter.commands();
    // "X\tB" is sent whenever acceleration is asked for, but "B\t5" follows only if the meter
    // serves the commands. After a refusal the adapter is not switched either, and the line stays
    // at 9600.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "X\tB"), c.speedCommandsSent ? 1 : 0);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "B\t5"), c.speedCommandsSent && c.meterServesSpeed ? 1 : 0);
    EXPECT_EQ(bench.meter.adapterSwitches(), c.adapterSwitches);
    EXPECT_EQ(bench.meter.lineSpeed(), c.baud);
}

INSTANTIATE_TEST_SUITE_P(VelRVL32, RavelSpeedTest,
                         ::testing::Values(SpeedCase{"NothingSet", std::nullopt, std::nullopt, true, false, 0, 9600},
                                           SpeedCase{"AccelerateWithTheAdapterByDefault", 1u, std::nullopt, true, true,
                                                     1, 19200},
                                           SpeedCase{"AccelerateAnyNonZero", 7u, 1u, true, true, 1, 19200},
                                           SpeedCase{"AccelerateWithoutAdapter", 1u, 0u, true, true, 0, 19200},
                                           SpeedCase{"AccelerateZero", 0u, 1u, true, false, 0, 9600},
                                           SpeedCase{"SpeedChangeRefused", 1u, std::nullopt, false, true, 0, 9600}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace beacon::framedtext
