// The three framed-text drivers through ICom32, from an installation laid
// out by the installer, each against its simulated meter on a
// pseudo-terminal: detected and moved to the front, configuration, set-up
// and the full download as the meter holds them, and a meter that goes
// silent mid-download leaves an empty list, never part of one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TMeterList.h"
#include "VelCom32/VelCom32.h"
#include "drivers/framedtext/tests/FramedDriverCases.h"
#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"
#include "platform/registry/RegKey.h"
#include "testing/LoadedDriver.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

namespace velcom32 {
namespace {

namespace fs = std::filesystem;
using namespace VELCOM32Lib;
using beacon::framedtext::DriverCase;
using platform::com::AllocBstr;
using platform::com::BstrToUtf8;

// Has to agree with the BEACON_COM5 variable that TearDown removes.
constexpr std::int16_t kPort = 5;

std::string Text(BSTR text) { return BstrToUtf8(text); }

class Com32FramedTextTest : public ::testing::TestWithParam<DriverCase> {
protected:
    void SetUp() override
    {
        // BEACON_BIN_DIR must be set: a path cannot be built from the null pointer getenv returns
        // otherwise.
        const fs::path built = std::getenv("BEACON_BIN_DIR");
        const fs::path bin = fs::path(root_.Path()) / "Bin";
        fs::create_directories(bin);
        // The server, the helper program and the three drivers go into Bin first; the installer
        // then runs from the build directory with the temporary root as its argument.
        for (const char* name : {"VelCom32.so", "VelDrvHost", "VelSLN32.so", "VelRVL32.so", "VelTLN32.so"}) {
            fs::copy_file(built / name, bin / name);
        }
        // The single quotes keep paths with spaces whole for the shell. The installer's output is
        // dropped, so a failure shows only the command line.
        const std::string install = "'" + (built / "VelInstall").string() + "' '" + root_.Path() + "' >/dev/null 2>&1";
        const int status = std::system(install.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << install;
        // The port must lead to the simulator before a test calls Online, which opens the line by
        // number.
        beacon::testing::pointComAt(kPort, meter_.devicePath(), false);
        ASSERT_EQ(com_.CreateInstance(CLSID_Com32), S_OK);
    }
    void TearDown() override
    {
        com_ = nullptr;
        ::unsetenv("BEACON_COM5");
    }

    // Both texts go in and come back. With both empty the meter has to be detected; with only the
    // meter's name given it is connected by that name. The strings are converted before they are
    // freed.
    std::int32_t Online(std::string& driver, std::string& meter)
    {
        BSTR driverText = AllocBstr(driver), meterText = AllocBstr(meter);
        std::int32_t result = -1;
        EXPECT_EQ(com_->GetMtrOnline(&driverText, kPort, &meterText, &result), S_OK);
        driver = Text(driverText);
        meter = Text(meterText);
        SysFreeString(driverText);
        SysFreeString(meterText);
        return result;
    }
    std::string Config(std::int16_t item)
    {
        BSTR text = nullptr;
        std::int32_t result = -1;
        EXPECT_EQ(com_->GetMtrConfig(item, &text, &result), S_OK);
        EXPECT_EQ(result, 0) << item;
        std::string value = Text(text);
        SysFreeString(text);
        return value;
    }
    // Starts from 0, so an entry without a SortOrder cannot pass for the 1 that the test expects
    // of the meter at the front.
    DWORD StoredOrder(const std::string& meter)
    {
        DWORD value = 0;
        platform::registry::RegGetDword(HKEY_LOCAL_MACHINE, std::string(kDriverListKey) + "\\" + meter, "SortOrder",
                                        value);
        return value;
    }

    // com_ is declared last and so destroyed first, while the simulator, the installed files and
    // the registry still exist.
    beacon::testing::TempRegistry registry_;
    beacon::testing::TempDir root_;
    beacon::framedtext::sim::FramedMeterSimulator meter_{GetParam().profile};
    platform::com::ComPtr<ICom32> com_;
};

TEST_P(Com32FramedTextTest, DetectedReadAndDownloadedWhole)
{
    const DriverCase& c = GetParam();
    const std::vector<std::string> lines = beacon::framedtext::readings(20);
    meter_.setLines(lines);

    std::string driver, meterName;
    ASSERT_EQ(Online(driver, meterName), 0);
    EXPECT_EQ(driver, c.fileName);
    EXPECT_EQ(meterName, c.meterName);
    EXPECT_EQ(StoredOrder(c.meterName), 1u);

    // The meter's profile is keyed by its own item numbers, "1" and "7" here, which differ from
    // the CI_ constants a caller uses.
    EXPECT_EQ(Config(CI_SWVERSION), c.profile.config.at("1"));
    EXPECT_EQ(Config(CI_13), c.profile.config.at("7"));
    BSTR date = nullptr;
    std::int32_t result = -1;
    ASSERT_EQ(com_->GetMtrSetup(SI_DATE, &date, &result), S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Text(date), "20240131");
    SysFreeString(date);

    // The whole memory, oldest first, in the room the driver's CI_MAXRECORDS gives.
    std::int16_t count = 0, days = -1;
    ASSERT_EQ(com_->GetMeasData(MP_BG, &count, &days, 1, 0, FF_SORTMEAS, &result), S_OK);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(count, 20);
    for (std::int16_t i = 1; i <= count; ++i) {
        // The simulator holds its lines newest first and the list is sorted oldest first, so the
        // index runs backwards: record 1 is compared with lines[19] and record 20 with lines[0].
        const MEASUREMENTREC want = beacon::framedtext::expected(lines[20 - static_cast<std::size_t>(i)], c.keptFlagBits);
        MEASUREMENTINFO got{};
        ASSERT_EQ(com_->GetMeasDataRecordAt(i, &got, &result), S_OK);
        // The record's text fields have a fixed width, so the length is given instead of relying
        // on a terminator.
        EXPECT_EQ(Text(got.wsDate), std::string(want.date, 8)) << i;
        EXPECT_EQ(Text(got.wsTime), std::string(want.time, 6)) << i;
        EXPECT_EQ(got.fValue, want.value) << i;
        EXPECT_EQ(got.sRange, want.range) << i;
        EXPECT_EQ(got.nFlags, want.flags) << i;
        SysFreeString(got.wsDate);
        SysFreeString(got.wsTime);
        SysFreeString(got.wsInjectionPlace);
    }

    // Connected again by name, the meter goes silent after two frames.
    ASSERT_EQ(com_->SetMtrOffline(&result), S_OK);
    // Only the driver is cleared; meterName still holds the detected name, which makes this a
    // connection by name.
    driver.clear();
    ASSERT_EQ(Online(driver, meterName), 0);
    // Set after Online, so that the two frames are counted in the download and not used up while
    // connecting.
    meter_.setFaults({.stopAfterFrames = 2});
    // Back to 0 to ask for the driver's maximum again; the 20 left from the first read would be
    // taken as the room.
    count = 0;
    ASSERT_EQ(com_->GetMeasData(MP_BG, &count, &days, 1, 0, FF_SORTMEAS, &result), S_OK);
    // A driver's failure is told in nCallResult while the HRESULT stays S_OK.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(count, 0);
    ERRORINFO error{};
    ASSERT_EQ(com_->ErrorCode(&error, &result), S_OK);
    EXPECT_EQ(error.sClassId, EC_COMMS);
    EXPECT_EQ(error.sNumber, JX_ERR_COMMS_NO_RESPONSE);
    SysFreeString(error.wsSystemError);
    MEASUREMENTINFO none{};
    ASSERT_EQ(com_->GetMeasDataRecordAt(1, &none, &result), S_OK);
    // Position 1 is refused, so neither the frames that did arrive nor the 20 records of the first
    // download can be read.
    EXPECT_EQ(result, 1);
}

// Becomes the suffix of the test's name, so each library name must be unique and hold only
// letters, digits and underscores.
std::string DriverName(const ::testing::TestParamInfo<DriverCase>& info) { return info.param.library; }

INSTANTIATE_TEST_SUITE_P(Drivers, Com32FramedTextTest,
                         ::testing::Values(beacon::framedtext::kSolenne, beacon::framedtext::kRavel,
                                           beacon::framedtext::kTellin),
                         DriverName);

} // namespace
} // namespace velcom32
