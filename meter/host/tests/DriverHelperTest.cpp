// Drivers run in the helper VelDrvHost from a temporary Bin/: which ones it
// refuses to load, what a loaded driver answers, and a driver that crashes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "DriverHelper.h"

namespace velcom32 {
namespace {

namespace fs = std::filesystem;

class DriverHelperTest : public testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() / ("velcom32-helper-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(bin_ = root_ / "Bin");
        const char* builtBin = std::getenv("BEACON_BIN_DIR");
        ASSERT_NE(builtBin, nullptr);
        fs::copy_file(fs::path(builtBin) / "VelDrvHost", bin_ / "VelDrvHost");
        for (const char* name : {"VelFAKE32.so", "VelFAKENOKEY32.so", "VelFAKENOONLINE32.so", "VelFAKEUNRESOLVED32.so"}) {
            fs::copy_file(fs::path(VELCOM32_FAKEDRIVER_DIR) / name, bin_ / name);
        }
        fs::copy_file(bin_ / "VelFAKE32.so", bin_ / "VelFAKEOPEN32.so");
        ::chmod((bin_ / "VelFAKEOPEN32.so").c_str(), 0777);
        std::ofstream(bin_ / "VelTEXT32.so") << "not a library";
        script_ = root_ / "script.txt";
        Script("");
        ::setenv("BEACON_FAKEDRIVER_SCRIPT", script_.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("BEACON_FAKEDRIVER_SCRIPT");
        fs::remove_all(root_);
    }
    void Script(const std::string& text) { std::ofstream(script_) << text; }

    fs::path root_;
    fs::path bin_;
    fs::path script_;
};

TEST_F(DriverHelperTest, RefusesWhatIsNoTrustedDriver)
{
    struct Case {
        const char* driver;
        std::int16_t number;
        const char* message;
    };
    const Case cases[] = {
        {"VelNONE32.so", 202, "Could not load the meter DLL, File was not found."},
        {"none/VelFAKE32.so", 203, "Could not load the meter DLL, Path was not found."},
        {"VelFAKEOPEN32.so", 205,
         "Could not load the meter DLL, Attempt was made to dynamically link to a task, or there was a sharing or "
         "network-protection error."},
        {"VelTEXT32.so", 211,
         "Could not load the meter DLL, Executable file was invalid. Either it was not a Windows application or "
         "there was an error in the .EXE image."},
        {"VelFAKEUNRESOLVED32.so", 220,
         "Could not load the meter DLL, Dynamic-link library (DLL) file was invalid. One of the DLLs required to "
         "run this application was corrupt."},
        {"VelFAKENOKEY32.so", 106, "VelFAKENOKEY32.so is not a Meter DLL from JXC"},
        {"VelFAKENOONLINE32.so", 106, "VelFAKENOONLINE32.so is not a Meter DLL from JXC"},
        {"VelFAKE32.so", 0, ""},
    };
    DriverHelper helper(bin_.string());
    for (const Case& c : cases) {
        const DriverHelper::LoadReply reply = helper.Load(c.driver);
        EXPECT_EQ(reply.number, c.number) << c.driver << ": " << reply.loaderText;
        EXPECT_EQ(reply.message, c.message) << c.driver;
    }
}

TEST_F(DriverHelperTest, LoadedDriverAnswersThroughTheHelper)
{
    Script("online.meter Glimra Fake\nerror 3 102 2 Meter will not respond\n");
    DriverHelper helper(bin_.string());
    ASSERT_EQ(helper.Load("VelFAKE32.so").number, 0);
    const DriverHelper::OnlineReply online = helper.GetMtrOnline(1, "VelFAKE32.so", "");
    EXPECT_EQ(online.result, 0);
    EXPECT_EQ(online.driverName, "VelFAKE32.so");
    EXPECT_EQ(online.meterName, "Glimra Fake");
    const DriverHelper::KeyReply key = helper.GetKey(12345);
    EXPECT_EQ(key.result, 0);
    EXPECT_EQ(key.value, JxKeyAnswer(12345));
    EXPECT_EQ(key.identification, "Fake driver");
    const DriverHelper::ErrorReply error = helper.ErrorCode();
    EXPECT_EQ(error.record.classId, 3);
    EXPECT_EQ(error.record.number, 102);
    EXPECT_EQ(error.record.systemError, 2);
    EXPECT_EQ(helper.GetErrorMsg().message, "Meter will not respond");
}

TEST_F(DriverHelperTest, CrashingDriverEndsOnlyTheHelperAndTheNextLoadStartsAnother)
{
    Script("crash JX_GetMtrOnline\n");
    DriverHelper helper(bin_.string());
    ASSERT_EQ(helper.Load("VelFAKE32.so").number, 0);
    EXPECT_THROW(helper.GetMtrOnline(1, "", ""), HelperFault);
    EXPECT_FALSE(helper.Running());

    Script("");
    ASSERT_EQ(helper.Load("VelFAKE32.so").number, 0);
    EXPECT_TRUE(helper.Running());
    EXPECT_EQ(helper.GetMtrOnline(1, "", "").result, 0);
}

} // namespace
} // namespace velcom32
