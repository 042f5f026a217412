// Going online against a device of another family: it acknowledges the
// driver's wake-up as a meter would and echoes every other byte, so each
// command seems to come back. No driver may take that for its meter: each
// answers "Meter will not respond" and leaves the port closed for the next
// driver the host tries.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "drivers/api/JxDriverApi.h"
#include "platform/serial/Port.h"
#include "testing/LoadedDriver.h"
#include "testing/SimulatedLine.h"
#include "testing/TempRegistry.h"

namespace beacon::drivers {
namespace {

constexpr int16_t kPort = 7;

struct Family {
    const char* driver;
    uint8_t wakeUp; // the byte that wakes this family's meter
    uint8_t answer; // what such a meter answers to it
};

// Echoes each byte at once, answering the wake-up byte as the family's meter does.
class EchoingDevice {
public:
    explicit EchoingDevice(const Family& family)
        : line_(testing::SimulatedLine::Kind::Memory, [this, family](uint8_t byte, int64_t atMs) {
              line_.send(std::string(1, static_cast<char>(byte == family.wakeUp ? family.answer : byte)), atMs);
          })
    {}
    const std::string& devicePath() const { return line_.devicePath(); }

private:
    testing::SimulatedLine line_;
};

TEST(ForeignDeviceOnline, EveryFamilyRefusesAnEchoingDevice)
{
    const Family families[] = {
        {"VelSLN32", 0x18, 0x15}, // CAN answered by NAK
        {"VelRVL32", 0x18, 0x15},
        {"VelTLN32", 0x18, 0x15},
        {"VelHVX32", 0x05, 0x06}, // ENQ answered by ACK
        {"VelMRD32", 0x01, 0x06}, // SOH answered by ACK
        {"VelBRS32", 0x14, 0x14}, // DC4 answered by its echo
        {"VelBRP32", 0x14, 0x14},
        {"VelTSR32", 0x01, 0x06}, // SOH answered by ACK
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.driver);
        testing::TempRegistry registry;
        EchoingDevice device(f);
        testing::pointComAt(kPort, device.devicePath(), true);
        testing::LoadedDriver drv(f.driver);
        char driverName[JX_NAME_SIZE] = "x", meterName[JX_NAME_SIZE] = "x";
        EXPECT_EQ(drv.getMtrOnline(driverName, kPort, meterName), 1);
        EXPECT_STREQ(driverName, "");
        EXPECT_STREQ(meterName, "");
        drv.expectError(EC_COMMS, 102, "Meter will not respond");
        // The port is free again.
        EXPECT_NE(platform::serial::Port::open("COM" + std::to_string(kPort)), nullptr);
    }
}

} // namespace
} // namespace beacon::drivers
