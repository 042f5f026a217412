// Connecting a meter: the port probe, the named load and detection over the
// registered drivers, each with the error it leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DriverListSetup.h"
#include "FakeInstall.h"
#include "HostDriver.h"
#include "platform/registry/RegKey.h"
#include "platform/serial/MemoryPorts.h"
#include "testing/LoadedDriver.h"
#include "testing/TempRegistry.h"

namespace velcom32 {
namespace {

using platform::registry::RegGetDword;

constexpr std::int16_t kPort = 7;

// Reads the registry directly and not through the host, so a test sees what Connect left stored.
DWORD StoredOrder(const std::string& meter)
{
    DWORD value = 0;
    RegGetDword(HKEY_LOCAL_MACHINE, std::string(kDriverListKey) + "\\" + meter, "SortOrder", value);
    return value;
}

// Each test gets its own registry, port and Bin. The registry is a member, so it exists before
// SetUp writes to it, and it outlives the installation because members are destroyed in reverse
// order.
class HostDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        meterSide_ = testsupport::PublishPort7("velcom32-probe");
        // JX_GetKey in the fake driver reads this value to work out its answer and fails without
        // it, so no connect could succeed if it were not written.
        beacon::testing::writeDriverKey(0x5EC0A7E1u);
        // By SortOrder, detection meets Meter B (3), Meter A (5), Meter NoKey (8) and Meter Open
        // (9), which differs from the order of registration.
        testsupport::Register("Meter A", "VelFAKE32.so", 5);
        testsupport::Register("Meter B", "VelFAKETWO32.so", 3);
        testsupport::Register("Meter Open", "VelFAKEOPEN32.so", 9);
        testsupport::Register("Meter NoKey", "VelFAKENOKEY32.so", 8);
    }
    void TearDown() override
    {
        ::unsetenv("BEACON_COM7");
        platform::serial::MemoryPorts::withdraw("velcom32-probe");
    }

    beacon::testing::TempRegistry registry_;
    std::unique_ptr<platform::serial::MemoryLink> meterSide_;
    testsupport::FakeInstall install_;
};

TEST_F(HostDriverTest, NamedConnectAnswersOrSaysWhy)
{
    // The fields after meter are what Connect must leave behind. hostError is true where the host
    // itself raised the error, and false where there is none or where the driver supplied it.
    struct Case {
        const char* name;
        std::string script;
        std::int16_t port;
        std::string meter;
        std::int32_t result;
        std::int16_t classId;
        std::int16_t number;
        std::string message;
        bool hostError;
    };
    // Port 0 and an unknown meter fail with result 1 alone and leave the error object empty. In
    // the last row the script line "error 3 102 0 ..." comes back as class 3, number 102 and the
    // driver's own text.
    const std::vector<Case> cases = {
        {"answers", "", kPort, "Meter A", 0, 0, 0, "", false},
        {"port 0", "", 0, "Meter A", 1, 0, 0, "", false},
        {"no such port", "", 8, "Meter A", 1, 2, -1, "The device identifier is invalid or unsupported.", true},
        {"unknown meter", "", kPort, "Meter Z", 1, 0, 0, "", false},
        {"wrong key", "key wrong\n", kPort, "Meter A", 1, 5, 106, "VelFAKE32.so is not a Meter DLL from JXC", true},
        {"no key export", "", kPort, "Meter NoKey", 1, 5, 106, "VelFAKENOKEY32.so is not a Meter DLL from JXC", true},
        {"refused file", "", kPort, "Meter Open", 1, 5, 205,
         "Could not load the meter DLL, Attempt was made to dynamically link to a task, or there was a sharing or "
         "network-protection error.",
         true},
        {"driver error", "online.result 1\nerror 3 102 0 Meter will not respond\n", kPort, "Meter A", 1, 3, 102,
         "Meter will not respond", false},
    };
    ::setenv("BEACON_COM8", "/nonexistent/velcom32-port", 1);
    for (const Case& c : cases) {
        install_.Script(c.script);
        HostDriver host(install_.Bin());
        ErrorObj error;
        // Starts non-empty so that the check for an empty name after a failure proves that Connect
        // cleared it.
        std::string driverName = "in";
        std::string meterName = c.meter;
        EXPECT_EQ(host.Connect(driverName, c.port, meterName, error), c.result) << c.name;
        EXPECT_EQ(error.classId, c.classId) << c.name;
        EXPECT_EQ(error.number, c.number) << c.name;
        EXPECT_EQ(error.message, c.message) << c.name;
        EXPECT_EQ(error.hostError, c.hostError) << c.name;
        EXPECT_EQ(host.Loaded(), c.result == 0) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(driverName, "VelFAKE32.so");
            EXPECT_EQ(meterName, "Meter A");
        } else {
            EXPECT_EQ(driverName, "") << c.name;
            EXPECT_EQ(meterName, "") << c.name;
        }
    }
    ::unsetenv("BEACON_COM8");
}

TEST_F(HostDriverTest, PortZeroLeavesTheRegistryAlone)
{
    // The empty meter name asks for detection, which would renumber the drivers to 1 and 2 on
    // success. Port 0 has to end the call before that, so the orders 5 and 3 stay.
    HostDriver host(install_.Bin());
    ErrorObj error;
    std::string driverName, meterName;
    EXPECT_EQ(host.Connect(driverName, 0, meterName, error), 1);
    EXPECT_EQ(StoredOrder("Meter A"), 5u);
    EXPECT_EQ(StoredOrder("Meter B"), 3u);
}

TEST_F(HostDriverTest, DetectionTriesInOrderSkipsWhatDoesNotAnswerAndPromotes)
{
    // Meter B (SortOrder 3) is tried first and refuses; Meter A answers.
    install_.Script("online.refuse Meter B\nonline.meter Meter A\n");
    HostDriver host(install_.Bin());
    ErrorObj error;
    std::string driverName, meterName;
    ASSERT_EQ(host.Connect(driverName, kPort, meterName, error), 0);
    // The script sets online.meter because the fake driver otherwise answers "Fake Meter", which
    // is not a registered name.
    EXPECT_EQ(driverName, "VelFAKE32.so");
    EXPECT_EQ(meterName, "Meter A");
    // The driver that answered moves from 5 to 1, and Meter B, though tried earlier, goes from 3
    // to 2.
    EXPECT_EQ(StoredOrder("Meter A"), 1u);
    EXPECT_EQ(StoredOrder("Meter B"), 2u);
}

// During detection a crash counts as no answer: Connect returns 1 with an empty error object and
// does not throw, unlike a connect by name.
TEST_F(HostDriverTest, DetectionSkipsADriverThatCrashesAndNoneAnswering)
{
    install_.Script("crash JX_GetMtrOnline\n");
    HostDriver host(install_.Bin());
    ErrorObj error;
    std::string driverName = "x", meterName;
    EXPECT_EQ(host.Connect(driverName, kPort, meterName, error), 1);
    EXPECT_EQ(error.classId, 0);
    EXPECT_EQ(driverName, "");

    // The same host object is used again, so it must recover from the crashes before it. meterName
    // is still empty, which makes this a detection too.
    install_.Script("");
    EXPECT_EQ(host.Connect(driverName, kPort, meterName, error), 0);
}

// With a meter named there is no other driver to go on to, so the crash reaches the caller as an
// exception. The host must then report nothing loaded and still be able to connect.
TEST_F(HostDriverTest, NamedConnectWhoseDriverCrashesIsAHelperFault)
{
    install_.Script("crash JX_GetMtrOnline\n");
    HostDriver host(install_.Bin());
    ErrorObj error;
    std::string driverName, meterName = "Meter A";
    EXPECT_THROW(host.Connect(driverName, kPort, meterName, error), HelperFault);
    EXPECT_FALSE(host.Loaded());
    install_.Script("");
    // Set again because a failed connect may clear the name, and an empty one would turn the retry
    // into a detection.
    meterName = "Meter A";
    EXPECT_EQ(host.Connect(driverName, kPort, meterName, error), 0);
}

} // namespace
} // namespace velcom32
