// The command-line meter protocol and the cable checks on the in-memory
// pair, with the meter's answers scripted byte by byte.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drivers/serial/TErrorObj.h"
#include "drivers/serial/VelMRD32/CommandObj.h"
#include "drivers/serial/VelMRD32/MeridelChecks.h"
#include "testing/SimulatedLine.h"

namespace beacon::meridel {
namespace {

using testing::SimulatedLine;

// A line whose meter answers every byte it receives through a script.
struct ScriptedLine {
    explicit ScriptedLine(std::function<std::string(uint8_t)> script)
        : line(SimulatedLine::Kind::Memory,
               [this](uint8_t byte, int64_t atMs) {
                   seen += static_cast<char>(byte);
                   const std::string answer = script_(byte);
                   if (!answer.empty()) line.send(answer, atMs);
               }),
          script_(std::move(script))
    {
        ::setenv("BEACON_COM6", line.devicePath().c_str(), 1);
        port.SetPortNumber(6);
        port.Open();
    }
    std::string seen;
    SimulatedLine line;
    std::function<std::string(uint8_t)> script_;
    serialdrv::ComportObj port;
};

std::string frame(const std::string& data, char end)
{
    char check = 0x6E;
    for (const char c : data) check = static_cast<char>(check ^ c);
    return std::string("\x02") + static_cast<char>(data.size()) + data + check + end;
}

TEST(CommandObjTest, FrameCheckByte) { EXPECT_EQ(frame("AB", '\x04')[4], '\x6D'); }

TEST(CommandObjTest, EchoedCommandWithTwoFrames)
{
    ScriptedLine l([](uint8_t byte) -> std::string {
        if (byte == '\r') return "\x06" + frame("12", '\x03');
        if (byte == '\x06') return frame("34", '\x04') + "\x06";
        return std::string(1, static_cast<char>(byte));
    });
    CommandObj command(l.port, "N3,0", 1.0, true);
    command.Execute();
    EXPECT_EQ(command.ReplyText, "1234");
    EXPECT_EQ(l.seen, "N3,0\r\x06");
}

TEST(CommandObjTest, Failures)
{
    const struct {
        const char* name;
        std::function<std::string(uint8_t)> script;
        bool expectsData;
        int32_t number;
        const char* text;
    } cases[] = {
        {"WrongEcho", [](uint8_t) { return std::string("x"); }, false, 501, "Command Transmission Error"},
        {"NotAnAck", [](uint8_t b) { return b == '\r' ? std::string("?") : std::string(1, static_cast<char>(b)); },
         false, 504, "Incorrect character from meter"},
        {"RefusedUnrecognized",
         [last = std::make_shared<uint8_t>(0)](uint8_t b) -> std::string {
             const uint8_t previous = *last;
             *last = b;
             if (b == '\r' && previous == 0x0B) return "\x06" + frame(std::string("\x00\xFE", 2), '\x04') + "\x06";
             if (b == '\r') return "\x15";
             return std::string(1, static_cast<char>(b));
         },
         false, 507, "Unrecognized command"},
        {"BadCheckByte",
         [](uint8_t b) -> std::string {
             if (b == '\r') return std::string("\x06\x02\x01Q\x00\x04", 6);
             return std::string(1, static_cast<char>(b));
         },
         true, 505, "Invalid CRC of Data from meter"},
        {"NeverEnds",
         [](uint8_t b) -> std::string {
             if (b == '\r') return "\x06" + frame("x", '\x03');
             if (b == '\x06') return frame("x", '\x03');
             return std::string(1, static_cast<char>(b));
         },
         true, 504, "Incorrect character from meter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLine l(c.script);
        CommandObj command(l.port, "M3,2,1", 1.0, c.expectsData);
        serialdrv::TErrorObj error;
        try {
            command.Execute();
            ADD_FAILURE();
        } catch (const ZephComsException& e) {
            EXPECT_EQ(e.Number(), c.number);
            EXPECT_STREQ(e.what(), c.text);
            error.SetFromException(e);
        }
        // The error record knows no class of this family: a run-time error.
        EXPECT_EQ(error.ClassId, 1);
        EXPECT_EQ(error.Number, -1);
    }
}

TEST(CommandObjTest, CableChecksRestoreTheLineProperties)
{
    ScriptedLine l([](uint8_t) { return std::string(); });
    platform::serial::MemoryLink& end = *l.line.memoryEnd();
    end.onPeerLines([](platform::serial::MemoryLink& far) { far.driveInputs(false, far.peerRts()); });
    end.driveInputs(false, false);
    EXPECT_TRUE(CableDetected(l.port));
    EXPECT_FALSE(BatteryGood(l.port));
    EXPECT_FALSE(l.port.RTS_Enabled());
    EXPECT_FALSE(l.port.CTS_Enabled());
    EXPECT_FALSE(l.port.DSR_Enabled());
    end.onPeerLines(nullptr);
    end.driveInputs(false, false);
    EXPECT_FALSE(CableDetected(l.port));
    EXPECT_FALSE(l.port.RTS_Enabled());
}

} // namespace
} // namespace beacon::meridel
