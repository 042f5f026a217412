// The Brisa drivers against a misbehaving meter on the in-memory pair,
// whose virtual clock lets every time-out of the protocol hold at no real
// cost: what each fault ends in (class and number), and the bound of every
// loop (wake-ups, attempts, recoveries, download failures, the line table).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "drivers/serial/VelBRS32/tests/BrisaBench.h"

namespace beacon::brisa {
namespace {

using sim::Faults;
using sim::Model;
using sim::resultText;

constexpr uint8_t VT = 0x0B, DC4 = 0x14;

// Counts arrivals in the meter's byte log, which onByte fills before it looks at any fault, so
// bytes that a silent or sleeping meter ignores count too. The count runs from the last clearLog,
// or from construction.
size_t sent(const sim::BrisaMeterSimulator& meter, uint8_t byte)
{
    const auto bytes = meter.bytes();
    return static_cast<size_t>(
        std::count_if(bytes.begin(), bytes.end(), [byte](const auto& b) { return b.first == byte; }));
}

// The faults are set before online(), so they strike the connect itself. The three cases end in
// the same error and the wake-up count tells them apart: a silent meter is tried six times, a
// foreign one answers the probe and is not woken, and an unknown model wakes at once but gives a
// number the driver does not accept.
TEST(BrisaFaults, ConnectFaults)
{
    const struct {
        const char* name;
        Faults faults;
        const char* model;
        size_t wakeUps; // 0x14 bytes the meter got
    } cases[] = {
        {"Silent", Faults{.silent = true}, nullptr, 6},
        {"AnotherFamily", Faults{.foreign = true}, nullptr, 0},
        {"UnknownModel", Faults{}, "1234", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrisaBench b(Model::Lumo, sim::Line::Memory);
        b.meter.setFaults(c.faults);
        if (c.model) b.meter.setModelNumber(c.model);
        EXPECT_EQ(b.online(), 1);
        b.expectError(EC_COMMS, 102, "Meter will not respond");
        EXPECT_EQ(sent(b.meter, DC4), c.wakeUps);
    }
}

// A set-up read once the meter is connected, with the fault switched on.
TEST(BrisaFaults, CommandFaults)
{
    // A classId of 0 marks a fault the driver must survive. The timing rows lie on either side of
    // the limits: a 1300 ms reply fits in seven passes of 200 ms, while a 300 ms echo misses the
    // 200 ms allowed for it. With nakCommands at 99 the refusals outlast the driver's attempts and
    // nakStatus decides the error; with 1 the first attempt uses it up and a later one succeeds.
    const struct {
        const char* name;
        Faults faults;
        int16_t classId;
        int16_t number;
        const char* text;
    } cases[] = {
        {"LowerCaseChecksum", Faults{.lowerHex = true}, 0, 0, ""},
        {"BadChecksum", Faults{.badChecksum = true}, EC_METER, 504, "Invalid CRC of Data from meter"},
        {"NoStx", Faults{.noStx = true}, EC_METER, 502, "Incorrect character from meter"},
        {"LengthNotHex", Faults{.lengthDigits = "G1"}, EC_RUNTIME, -1, nullptr},
        {"LengthPastTheBytes", Faults{.lengthDigits = "FF"}, EC_METER, 502, "Incorrect character from meter"},
        {"ReplyLongerThanTheBuffer", Faults{.padding = 600}, EC_RUNTIME, 8, nullptr},
        {"SlowWithinThePasses", Faults{.replyDelayMs = 1300}, 0, 0, ""},
        {"NoReplyWithinThePasses", Faults{.noReply = true}, EC_METER, 506,
         "Timeout - Response byte must ACK, NAK or STX"},
        {"LateEcho", Faults{.echoDelayMs = 300}, EC_COMMS, 102, "Meter will not respond"},
        {"NoEcho", Faults{.noEcho = true}, EC_COMMS, 102, "Meter will not respond"},
        {"OneNak", Faults{.nakCommands = 1}, 0, 0, ""},
        {"NakStatusOk", Faults{.nakCommands = 99, .nakStatus = 0x0000}, EC_METER, 507, "Response from meter is NAK"},
        {"NakAborted", Faults{.nakCommands = 99, .nakStatus = 0x00FD}, EC_METER, 510, "Aborted Command"},
        {"NakUnrecognized", Faults{.nakCommands = 99, .nakStatus = 0x00FE}, EC_METER, 511, "Unrecognized command"},
        {"NakOther", Faults{.nakCommands = 99, .nakStatus = 0x0012}, EC_METER, 533, "Status value is undefined"},
        {"NakNoVerdict", Faults{.nakCommands = 99, .nakStatus = 0x2100}, EC_METER, 502,
         "Incorrect character from meter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrisaBench b(Model::Lumo, sim::Line::Memory);
        // Has to come before setFaults, or the faults would hit the exchanges of the connect
        // instead of the set-up read.
        ASSERT_EQ(b.online(), 0);
        b.meter.setFaults(c.faults);
        EXPECT_EQ(b.setup(SI_TIME), c.classId == 0 ? "143000" : "(failed)");
        b.expectError(c.classId, c.number, c.text);
    }
}

TEST(BrisaFaults, AttemptsAndRecoveriesAreBounded)
{
    // Every byte comes back twice: the command is never closed by CR.
    BrisaBench b(Model::Lumo, sim::Line::Memory);
    ASSERT_EQ(b.online(), 0);
    // Drops what connecting logged, so that the counts below cover this one read.
    b.meter.clearLog();
    b.meter.setFaults(Faults{.doubledEcho = true});
    EXPECT_EQ(b.setup(SI_TIME), "(failed)");
    b.expectError(EC_COMMS, 102, "Meter will not respond");
    // The simulator logs a command when its CR arrives, so an empty list shows that no command was
    // closed, status reads included.
    EXPECT_TRUE(b.meter.commands().empty());
    // Four attempts at the command, then three recoveries of four status
    // attempts each, none succeeding.
    EXPECT_EQ(sent(b.meter, 'S'), 4u);
    EXPECT_EQ(sent(b.meter, VT), 12u);

}

TEST(BrisaFaults, SevenPassesAwaitAReply)
{
    // The meter takes the command and never answers: seven passes of
    // 200 ms after the CR, then the next attempt's first byte after its
    // 1 ms transmit delay.
    BrisaBench b(Model::Lumo, sim::Line::Memory);
    ASSERT_EQ(b.online(), 0);
    b.meter.clearLog();
    b.meter.setFaults(Faults{.noReply = true});
    EXPECT_EQ(b.setup(SI_TIME), "(failed)");
    b.expectError(EC_METER, 506, "Timeout - Response byte must ACK, NAK or STX");
    const auto bytes = b.meter.bytes();
    // With the log cleared after connecting, the first CR is the one that closes this read's first
    // attempt.
    const auto cr = std::find_if(bytes.begin(), bytes.end(), [](const auto& p) { return p.first == 0x0D; });
    ASSERT_TRUE(cr != bytes.end() && cr + 1 != bytes.end());
    EXPECT_EQ((cr + 1)->first, 'S');
    // Comes to 1401 ms. Exact equality is possible because both times are read from the virtual
    // clock; one pass more or less would shift the result by 200.
    EXPECT_EQ((cr + 1)->second - cr->second, 7 * 200 + 1);
}

TEST(BrisaFaults, RefusalsAreTriedThreeTimesWithRecoveriesBetween)
{
    BrisaBench b(Model::Lumo, sim::Line::Memory);
    ASSERT_EQ(b.online(), 0);
    // The simulator answers the status command 0x0B before it looks at nakCommands, so the
    // recoveries do not use up the 99 and "S 2" is refused on all its attempts.
    b.meter.setFaults(Faults{.nakCommands = 99, .nakStatus = 0x00FE});
    b.meter.clearLog();
    EXPECT_EQ(b.setup(SI_TIME), "(failed)");
    b.expectError(EC_METER, 511, "Unrecognized command");
    // Three tries with a recovery between them, four attempts each.
    const std::vector<std::string> commands = b.meter.commands();
    // The log holds the status reads as well, hence the count of "S 2" alone: 3 tries of 4
    // attempts make 12.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "S 2"), 12);
}

// Builds n texts with values rising from 100, so a lost, doubled or misplaced record shows in its
// value. Entry 61 is value 161 at 01:01 on day 1 + 61 % 28 = 6, which gives "0161010106032600".
// Passing plus adds the second flag that the BrisaPlus texts carry.
std::vector<std::string> results(int n, bool plus = false)
{
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i) texts.push_back(resultText(100 + i, i / 60 % 24, i % 60, 1 + i % 28, 3, 26, 0, plus ? 0 : -1));
    return texts;
}

// The driver asks again from the record after the last one it received. With a break after 40
// frames the second request starts at 41, and since the simulator counts frames afresh for each
// request, a second break falls after record 80. The third break ends the download, here with 30
// records already received.
TEST(BrisaFaults, DownloadBreaksResumeWhereTheyStopped)
{
    const struct {
        const char* name;
        int after;
        int breaks;
        int32_t result;
        std::vector<std::string> asked;
    } cases[] = {
        {"OneBreakAfter40", 40, 1, 0, {"a 1 100", "a 41 100"}},
        {"TwoBreaks", 40, 2, 0, {"a 1 100", "a 41 100", "a 81 100"}},
        {"ThirdBreakEndsIt", 10, 3, 1, {"a 1 100", "a 11 100", "a 21 100"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrisaBench b(Model::Lumo, sim::Line::Memory);
        b.meter.setResults(results(100));
        ASSERT_EQ(b.online(), 0);
        b.meter.setFaults(Faults{.breakAfterFrames = c.after, .breaks = c.breaks});
        std::vector<MEASUREMENTREC> records;
        int16_t count = 200;
        EXPECT_EQ(b.download(records, count), c.result);
        EXPECT_EQ(b.meter.downloads(), c.asked);
        if (c.result == 0) {
            ASSERT_EQ(count, 100);
            // Record 40 is the first one after the seam; its value of 140 shows that nothing was
            // skipped or read twice there.
            for (int i = 0; i < 100; ++i) EXPECT_EQ(records[static_cast<size_t>(i)].value, 100.0f + static_cast<float>(i));
        } else {
            b.expectError(EC_METER, 506, "Timeout - After ACK or NAK Response byte must ACK, NAK or STX");
            // A failed download leaves the caller's count as it was passed in.
            EXPECT_EQ(count, 200);
        }
    }
}

TEST(BrisaFaults, MeterDataIsBoundedBeforeAnyCopy)
{
    // The first three rows report one more than the model's limit and must fail before any
    // download command. The fourth reports an acceptable 100 but sends 250 frames, so the bound
    // has to hold while frames arrive. In the last three, a reported value of -1 makes the
    // simulator give the real count and the single text is malformed: 14 characters instead of 16,
    // a letter in the day, or 16 characters where BrisaPlus needs 18.
    const struct {
        const char* name;
        Model model;
        std::vector<std::string> texts;
        int reported;
        int16_t classId;
        int16_t number;
        size_t downloads;
    } cases[] = {
        {"BrisaCountAbove100", Model::Brisa, results(5), 101, EC_RUNTIME, 8, 0},
        {"LumoCountAbove200", Model::Lumo, results(5), 201, EC_RUNTIME, 8, 0},
        {"PlusCountAbove300", Model::BrisaPlus, results(5, true), 301, EC_RUNTIME, 8, 0},
        {"MoreFramesThanTheLineTable", Model::Brisa, results(250), 100, EC_RUNTIME, 8, 1},
        {"ShortText", Model::Lumo, {"01231430150304"}, -1, EC_RUNTIME, -1, 1},
        {"LetterInTheDigits", Model::Lumo, {"01231430X5030400"}, -1, EC_RUNTIME, -1, 1},
        {"PlusTextWithoutSecondFlag", Model::BrisaPlus, {"0123143015030400"}, -1, EC_RUNTIME, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrisaBench b(c.model, sim::Line::Memory);
        b.meter.setResults(c.texts);
        ASSERT_EQ(b.online(), 0);
        b.meter.setFaults(Faults{.reportedCount = c.reported});
        MEASUREMENTREC sentinel{};
        // A negative value that none of the texts above contains, so any write to the first record
        // would be noticed.
        sentinel.value = -5;
        std::vector<MEASUREMENTREC> records(300, sentinel);
        int16_t count = 300, days = -1;
        // Calls the driver directly, so that the test owns the buffer and can check that neither
        // it nor the count was touched.
        EXPECT_EQ(b.drv->getMeasData(MP_BG, &count, &days, records.data(), 0, 0, 0), 1);
        b.expectError(c.classId, c.number);
        EXPECT_EQ(count, 300);
        EXPECT_EQ(records[0].value, -5.0f);
        EXPECT_EQ(b.meter.downloads().size(), c.downloads);
    }
}

// A record count the meter sends garbled ends in the conversion error, with
// nothing downloaded.
TEST(BrisaFaults, GarbledCountIsAConversionError)
{
    // The texts go out in a well-formed frame with a correct checksum, so the conversion is what
    // rejects them. It must be strict: the leading blank of " 5" and the sign of "-1" are refused,
    // and 99999999999 does not fit in 32 bits.
    const struct {
        const char* name;
        const char* count;
    } cases[] = {
        {"NotANumber", "1x"}, {"Empty", ""}, {"Overflowing", "99999999999"}, {"Signed", "-1"}, {"Blank", " 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrisaBench b(Model::Lumo, sim::Line::Memory);
        b.meter.setResults(results(5));
        ASSERT_EQ(b.online(), 0);
        b.meter.setFaults(Faults{.countText = c.count});
        std::vector<MEASUREMENTREC> records;
        int16_t count = 300;
        EXPECT_EQ(b.download(records, count), 1);
        // The temporary string lives until the end of this full expression, so the pointer from
        // c_str() is valid throughout the call.
        b.expectError(EC_RUNTIME, -1, (std::string("'") + c.count + "' is not a valid integer value").c_str());
        EXPECT_TRUE(b.meter.downloads().empty());
    }
}

// Replies that arrive in pieces are read whole.
TEST(BrisaFaults, RepliesSplitAcrossReadsAreAwaited)
{
    BrisaBench b(Model::Lumo, sim::Line::Memory);
    b.meter.setResults(results(12));
    ASSERT_EQ(b.online(), 0);
    // Replies of two bytes or more are cut in half, with the second half 150 ms behind the first,
    // which is still inside one 200 ms pass.
    b.meter.setFaults(Faults{.splitMs = 150});
    std::vector<MEASUREMENTREC> records;
    int16_t count = 300;
    ASSERT_EQ(b.download(records, count), 0) << b.drv->lastErrorText();
    EXPECT_EQ(count, 12);
}

// An echo too late for the driver leaves the meter half a command; the
// resent command reaches it garbled, is refused, and the download recovers.
TEST(BrisaFaults, DownloadCommandGarbledByALateEchoRecovers)
{
    // The position counts from 0 at the 'a': 1 is the blank, 2 the first digit of the record
    // number, 3 the character after it. For 1, the meter is left holding "a " when the driver
    // starts over, so the next 'a' lands where a number belongs.
    for (const int byte : {1, 2, 3}) {
        SCOPED_TRACE(byte);
        BrisaBench b(Model::Lumo, sim::Line::Memory);
        b.meter.setResults(results(3));
        ASSERT_EQ(b.online(), 0);
        // 300 ms is beyond the 200 ms echo limit. The fault clears itself once it has struck, so
        // later attempts get their echoes on time.
        b.meter.setFaults(Faults{.lateEchoByte = byte, .lateEchoMs = 300});
        std::vector<MEASUREMENTREC> records;
        int16_t count = 300;
        ASSERT_EQ(b.download(records, count), 0) << b.drv->lastErrorText();
        EXPECT_EQ(count, 3);
    }
}

} // namespace
} // namespace beacon::brisa
