// A Port opened as "COMn" on a pseudo-terminal: naming, exclusivity, data
// both ways, settings, and modem lines kept in software.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/serial/Port.h"
#include "platform/serial/PseudoTerminal.h"
#include "platform/registry/RegKey.h"
#include "testing/TempRegistry.h"

namespace platform::serial {
namespace {

// The prefix matches in any letter case and the rest must be a whole number from 1 up. Everything
// else gives 0, which stands for no port.
TEST(ComNameTest, NumbersOfComNames)
{
    const struct {
        const char* name;
        int number;
    } cases[] = {{"COM1", 1}, {"com12", 12}, {"CoM3", 3}, {"COM", 0}, {"COM1x", 0}, {"LPT1", 0}, {"COM0", 0}};
    for (const auto& c : cases) EXPECT_EQ(comNumberOf(c.name), c.number) << c.name;
}

// Where COMn leads: the environment first, then the machine hive's map, then
// the default device.
TEST(ComNameTest, DevicePathFromEnvironmentHiveOrDefault)
{
    // Rows that set both sources show which one wins, and rows with an empty string show that it
    // counts as not set. The default device is numbered one lower than the port, so COM7 leads to
    // /dev/ttyS6 and COM2 to /dev/ttyS1.
    const struct {
        const char* name;
        int number;
        const char* env;    // BEACON_COM<n>, null: unset
        const char* mapped; // the hive's "COM<n>" value, null: none
        const char* path;
    } cases[] = {
        {"Default", 7, nullptr, nullptr, "/dev/ttyS6"},
        {"Environment", 7, "/dev/ttyUSB0", nullptr, "/dev/ttyUSB0"},
        {"Hive", 7, nullptr, "/dev/ttyACM1", "/dev/ttyACM1"},
        {"EnvironmentBeforeHive", 7, "/dev/ttyUSB0", "/dev/ttyACM1", "/dev/ttyUSB0"},
        {"EmptyEnvironmentLeavesTheHive", 7, "", "/dev/ttyACM1", "/dev/ttyACM1"},
        {"EmptyHiveValueLeavesTheDefault", 2, nullptr, "", "/dev/ttyS1"},
        {"NoPortZero", 0, nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        beacon::testing::TempRegistry registry;
        const std::string name = "COM" + std::to_string(c.number);
        const std::string var = "BEACON_" + name;
        // Unsetting matters as much as setting: a variable inherited from the surrounding
        // environment would win over the hive's value and the default.
        if (c.env) {
            ::setenv(var.c_str(), c.env, 1);
        } else {
            ::unsetenv(var.c_str());
        }
        if (c.mapped) {
            ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, "Software\\Corvane\\Beacon\\Serial Ports",
                                                       name, c.mapped),
                      ERROR_SUCCESS);
        }
        // For port 0 the result is an empty path, as devicePathOf returns before it looks
        // anywhere.
        EXPECT_EQ(devicePathOf(c.number), c.path) << c.name;
        ::unsetenv(var.c_str());
    }
}

// Follows a hive mapping through to a working port: a byte written to the port must come out at
// the pseudo-terminal whose path was stored.
TEST(ComNameTest, MappedPortIsOpenedByItsComName)
{
    beacon::testing::TempRegistry registry;
    PseudoTerminal pty;
    ::unsetenv("BEACON_COM4");
    ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, "Software\\Corvane\\Beacon\\Serial Ports", "COM4",
                                               pty.devicePath()),
              ERROR_SUCCESS);
    // Lower case still finds the value stored as "COM4", because the lookup name is rebuilt from
    // the port's number.
    auto port = Port::open("com4");
    ASSERT_TRUE(port);
    const uint8_t out = 0x18;
    ASSERT_EQ(port->write(&out, 1), 1u);
    uint8_t seen = 0;
    EXPECT_EQ(pty.read(&seen, 1, 1000), 1u);
    EXPECT_EQ(seen, 0x18);
}

// Gives each test its own pseudo-terminal as COM9. The pty is a member, so it is open and its path
// known before SetUp runs.
class PseudoTerminalPortTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("BEACON_COM9", pty.devicePath().c_str(), 1); }
    void TearDown() override { ::unsetenv("BEACON_COM9"); }
    PseudoTerminal pty;
};

TEST_F(PseudoTerminalPortTest, BytesTravelBothWays)
{
    auto port = Port::open("COM9");
    ASSERT_TRUE(port);
    const uint8_t out[] = {0x18, 0x0D};
    EXPECT_EQ(port->write(out, 2), 2u);
    uint8_t seen[2] = {};
    // The limit of 1000 ms is only an upper bound, as the read returns once data is there.
    EXPECT_EQ(pty.read(seen, 2, 1000), 2u);
    EXPECT_EQ(seen[0], 0x18);
    EXPECT_EQ(seen[1], 0x0D); // raw: no CR translation

    // Holds both LF and CR, the bytes a terminal not in raw mode would translate or treat as line
    // ends.
    const uint8_t answer[] = {0x15, 0x0A, 0x0D};
    pty.write(answer, 3);
    uint8_t in[3] = {};
    ASSERT_TRUE(port->readExactly(in, 3, 1000));
    EXPECT_EQ(in[1], 0x0A);
}

// The second open fails while the first port lives, with the code Windows gives for a port in use.
// Destroying the first port makes the name available again.
TEST_F(PseudoTerminalPortTest, SecondOpenIsRefusedAsAccessDenied)
{
    auto first = Port::open("COM9");
    ASSERT_TRUE(first);
    uint32_t error = 0;
    EXPECT_FALSE(Port::open("COM9", &error));
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    first.reset();
    EXPECT_TRUE(Port::open("COM9"));
}

TEST_F(PseudoTerminalPortTest, MissingDeviceAndBadNamesAreNotFound)
{
    uint32_t error = 0;
    ::setenv("BEACON_COM8", "/nonexistent/tty", 1);
    // COM8 is a valid name that leads to a path which does not exist.
    EXPECT_FALSE(Port::open("COM8", &error));
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
    // This name has no COM number at all, yet the caller gets the same code as for a missing
    // device.
    EXPECT_FALSE(Port::open("PRN", &error));
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
    ::unsetenv("BEACON_COM8");
}

// A pseudo-terminal keeps the speed but no hardware framing (it always runs
// eight bits without parity); the port still keeps what was asked for.
TEST_F(PseudoTerminalPortTest, SettingsReachTheTerminal)
{
    auto port = Port::open("COM9");
    ASSERT_TRUE(port);
    for (Parity parity : {Parity::None, Parity::Even, Parity::Odd, Parity::Mark, Parity::Space}) {
        LineSettings s;
        s.baud = 19200;
        s.dataBits = 7;
        s.stopBits = StopBits::Two;
        s.parity = parity;
        ASSERT_TRUE(port->setSettings(s));
        LineSettings back;
        port->getSettings(back);
        // The port returns the settings as they were asked for, even those the terminal cannot
        // hold, such as seven data bits or mark parity.
        EXPECT_EQ(back, s);
        termios tio{};
        // A second descriptor reads the terminal's own state, so the speed is checked apart from
        // the port's copy. O_NOCTTY keeps the terminal from becoming the test's controlling one.
        int fd = ::open(pty.devicePath().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::tcgetattr(fd, &tio), 0);
        ::close(fd);
        EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B19200));
    }
    LineSettings odd;
    // Not one of the standard termios speeds, so the port refuses it.
    odd.baud = 12345;
    EXPECT_FALSE(port->setSettings(odd));
    odd.baud = 9600;
    // The speed is valid again, so the refusal now comes from 1.5 stop bits with the default data
    // size.
    odd.stopBits = StopBits::OneAndHalf;
    EXPECT_FALSE(port->setSettings(odd));
    EXPECT_EQ(port->lastError(), ERROR_INVALID_PARAMETER);
    odd.dataBits = 5; // the one size a UART sends 1.5 stop bits with
    EXPECT_TRUE(port->setSettings(odd));
}

// A pseudo-terminal has no modem wires, so the port answers from the lines it was told to set: CTS
// follows its own RTS and DSR its own DTR.
TEST_F(PseudoTerminalPortTest, ModemLinesAreKeptInSoftware)
{
    auto port = Port::open("COM9");
    ASSERT_TRUE(port);
    EXPECT_TRUE(port->setDtr(false));
    EXPECT_TRUE(port->setRts(true));
    EXPECT_FALSE(port->dtr());
    EXPECT_TRUE(port->cts());
    EXPECT_FALSE(port->dsr());
    EXPECT_TRUE(port->setBreak(true));
    // The break is accepted but leaves no line error on the port that sent it.
    EXPECT_EQ(port->clearErrors(), 0u);
}

} // namespace
} // namespace platform::serial
