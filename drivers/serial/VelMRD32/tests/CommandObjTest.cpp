// The command-line meter protocol and the cable checks on the in-memory
// pair, with the meter's answers scripted byte by byte.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <functional>
#include <map>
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
    // The callback runs only when a byte arrives, so it may name script_ although line is
    // constructed before it; script_ is set before the body opens the port. The port is declared
    // last and is therefore destroyed first, while the line and the script still exist.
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

// Builds a data frame: 0x02, one length byte, the data, a check byte and the end byte. Scripts
// pass 0x03 when another frame is to follow and 0x04 for the last one.
std::string frame(const std::string& data, char end)
{
    // The check byte starts at 0x6E and takes in the data only, not the length or the end byte.
    // For "AB": 0x6E ^ 0x41 = 0x2F, then 0x2F ^ 0x42 = 0x6D.
    char check = 0x6E;
    for (const char c : data) check = static_cast<char>(check ^ c);
    return std::string("\x02") + static_cast<char>(data.size()) + data + check + end;
}

TEST(CommandObjTest, FrameCheckByte) { EXPECT_EQ(frame("AB", '\x04')[4], '\x6D'); }

TEST(CommandObjTest, EchoedCommandWithTwoFrames)
{
    ScriptedLine l([](uint8_t byte) -> std::string {
        if (byte == '\r') return "\x06" + frame("12", '\x03');
        // The host's 0x06 after the first frame is what fetches the second; the closing 0x06
        // follows the frame that ends in 0x04.
        if (byte == '\x06') return frame("34", '\x04') + "\x06";
        return std::string(1, static_cast<char>(byte));
    });
    CommandObj command(l.port, "N3,0", 1.0, true);
    command.Execute();
    EXPECT_EQ(command.ReplyText, "1234");
    // A single 0x06 in what the meter saw shows that the host acknowledges the frame ending in
    // 0x03 and not the last one.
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
             // After the 0x15 the command asks for the reason with 0x0B and a carriage return; the
             // data bytes 0x00 0xFE come out as error 507. The explicit length keeps the leading
             // zero byte in the string.
             if (b == '\r' && previous == 0x0B) return "\x06" + frame(std::string("\x00\xFE", 2), '\x04') + "\x06";
             if (b == '\r') return "\x15";
             return std::string(1, static_cast<char>(b));
         },
         false, 507, "Unrecognized command"},
        {"BadCheckByte",
         [](uint8_t b) -> std::string {
             // The matching check byte for "Q" would be 0x6E ^ 0x51 = 0x3F; the frame carries
             // 0x00. The length 6 is passed since the literal holds a zero.
             if (b == '\r') return std::string("\x06\x02\x01Q\x00\x04", 6);
             return std::string(1, static_cast<char>(b));
         },
         true, 505, "Invalid CRC of Data from meter"},
        {"NeverEnds",
         [](uint8_t b) -> std::string {
             if (b == '\r') return "\x06" + frame("x", '\x03');
             // Each acknowledgement brings another unfinished frame, so the command itself has to
             // give up.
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

// A command-line meter answering each command line from a table: echo,
// ACK, the frame of its data when it has any, ACK.
struct CommandMeter {
    std::map<std::string, std::string> answers;
    std::vector<std::string> lines;
    std::string text;
    std::function<std::string(uint8_t)> script()
    {
        return [this](uint8_t b) -> std::string {
            if (b != '\r') {
                text += static_cast<char>(b);
                return std::string(1, static_cast<char>(b));
            }
            lines.push_back(text);
            const auto it = answers.find(text);
            text.clear();
            // A command outside the table, such as a W2 write, gets its two acknowledgements and
            // no frame.
            if (it == answers.end()) return "\x06\x06";
            return "\x06" + frame(it->second, '\x04') + "\x06";
        };
    }
};

TEST(CommandObjTest, MeterCommands)
{
    CommandMeter meter;
    meter.answers = {{"M3,2,1", "12"}, {"M3,3,1", "3"},       {"M3,4,1", "FF"},
                     {"M3,5,1", "4D"}, {"N2,2", "00A1,1B2C"}, {"N3,0", "report"}};
    ScriptedLine l(meter.script());
    ZephMeter zeph(l.port);
    // The number is built from three hex answers, high byte first: 0x12, 0x03 and 0xFF give
    // 1180671. The fourth answer, to M3,5,1, does not enter it.
    EXPECT_EQ(zeph.ReadSerialNumber(), 0x12u * 65536 + 3 * 256 + 255);
    EXPECT_EQ(zeph.ReadN2(2), (std::pair<uint16_t, uint16_t>{0x00A1, 0x1B2C}));
    EXPECT_EQ(zeph.ReadN3(), "report");
    meter.lines.clear();
    zeph.ProgramSerialNumber(42);
    // The number is written as seven ASCII digits: 42 becomes 0000042, sent as character codes in
    // hex to 215 up to 21B.
    const std::vector<std::string> written = {"W2,215,30", "W2,216,30", "W2,217,30", "W2,218,30",
                                              "W2,219,30", "W2,21A,34", "W2,21B,32"};
    EXPECT_EQ(meter.lines, written);
    try {
        zeph.ProgramSerialNumber(10000000);
        ADD_FAILURE();
    } catch (const ZephMtrException& e) {
        EXPECT_EQ(e.Number(), 602);
        EXPECT_STREQ(e.what(), "Cannot program serial number > 9999999");
    }
    // A zero here alone marks the number as not programmed, though the other three answers still
    // hold digits.
    meter.answers["M3,5,1"] = "0";
    try {
        zeph.ReadSerialNumber();
        ADD_FAILURE();
    } catch (const ZephMtrException& e) {
        EXPECT_EQ(e.Number(), 601);
        EXPECT_STREQ(e.what(), "Serial number not programmed");
    }
}

TEST(CommandObjTest, CableChecksRestoreTheLineProperties)
{
    ScriptedLine l([](uint8_t) { return std::string(); });
    platform::serial::MemoryLink& end = *l.line.memoryEnd();
    // DSR follows the host's RTS as through a loop in the cable while CTS stays low, so the cable
    // is found and the battery is not.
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
