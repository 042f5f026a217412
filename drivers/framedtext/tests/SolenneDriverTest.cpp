// VelSLN32 against a simulated Glimra Solenne: the shared cases and what only
// the Solenne does.
#include <string>
#include <vector>

#include "drivers/framedtext/tests/FramedDriverCases.h"

namespace beacon::framedtext {
namespace {

BEACON_FRAMED_DRIVER_CASES(VelSLN32, kSolenne);

TEST(SolenneTest, ModelNumberOutsideItsRangeIsNotTaken)
{
    // A copy, so that the changed model number does not reach the other tests using kSolenne.
    sim::MeterProfile profile = kSolenne.profile;
    profile.config["4"] = "560";
    MeterBench bench(profile);
    LoadedDriver drv("VelSLN32");
    char driverName[JX_NAME_SIZE], meterName[JX_NAME_SIZE];
    // The meter does answer here, but the driver must report the wrong model just like a meter
    // that gave no response.
    EXPECT_EQ(drv.getMtrOnline(driverName, kTestPort, meterName), 1);
    EXPECT_EQ(drv.lastError().classId, EC_COMMS);
    EXPECT_EQ(drv.lastError().number, JX_ERR_COMMS_NO_RESPONSE);
}

TEST(SolenneTest, SecondDownloadAsksOnlyTheCount)
{
    MeterBench bench(kSolenne.profile);
    bench.meter.setLines(readings(3));
    LoadedDriver drv("VelSLN32");
    bringOnline(drv, kSolenne);
    std::vector<MEASUREMENTREC> records(3);
    int16_t count = 3, days = -1;
    ASSERT_EQ(drv.getMeasData(MP_BG, &count, &days, records.data(), 1, 0, 0), 0);
    // Drops the commands of the first download, so the final check sees those of the second alone.
    // That one still has to deliver 3 records without a block request, hence from what the driver
    // kept.
    bench.meter.clearCommands();
    // The count is passed by pointer and the call can change it, so it is set again.
    count = 3;
    ASSERT_EQ(drv.getMeasData(MP_BG, &count, &days, records.data(), 1, 0, 0), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(bench.meter.commands(), std::vector<std::string>{"`"});
}

} // namespace
} // namespace beacon::framedtext
