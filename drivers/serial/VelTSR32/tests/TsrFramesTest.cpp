// The Tessera's frames, the reply-complete test and the status word.
#include <gtest/gtest.h>

#include <string>

#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/VelTSR32/TsrFrames.h"

namespace beacon::tessera {
namespace {

using serialdrv::eSendaroMtrException;
using serialdrv::ETesseraMtrException;

// Appending byte by byte keeps zero bytes, such as the LEN of an empty frame, where a string made
// from a literal would end at the first one.
std::string Bytes(std::initializer_list<int> list)
{
    std::string s;
    for (const int b : list)
        s += static_cast<char>(b);
    return s;
}

TEST(TsrFramesTest, ParsesTheWorkedFrame)
{
    // 0x6E ^ 0x31 ^ 0x32 = 0x6D.
    const ParsedFrame last = ParseFrame(Bytes({STX, 2, 0x31, 0x32, 0x6D, EOT}));
    EXPECT_EQ(last.length, 2);
    EXPECT_EQ(last.data[0], 0x31);
    EXPECT_EQ(last.data[1], 0x32);
    EXPECT_FALSE(last.more);
    // Bytes ahead of STX, here an ACK, are passed over, and ETX in place of EOT is what sets more.
    EXPECT_TRUE(ParseFrame(Bytes({ACK, STX, 2, 0x31, 0x32, 0x6D, ETX})).more);
    EXPECT_EQ(EncodeFrame("12", true), Bytes({STX, 2, 0x31, 0x32, 0x6D, EOT}));
    // With no data the check byte stays at its start value 0x6E. LEN takes no part in it: the
    // frame above has LEN 2 and still gives 0x6D from its two data bytes alone.
    EXPECT_EQ(EncodeFrame("", false), Bytes({STX, 0, 0x6E, ETX}));
}

TEST(TsrFramesTest, BadFramesAreMeterErrors)
{
    struct Case {
        const char* name;
        std::string reply;
        int number;
    };
    // A frame with a missing part gives 502, as where LEN promises 5 data bytes and 2 follow. A
    // whole frame whose check byte is wrong, 0x6C for 0x6D, gives 504.
    const Case cases[] = {
        {"no STX", Bytes({ACK, ACK}), 502},
        {"STX last", Bytes({ACK, STX}), 502},
        {"shorter than its LEN", Bytes({STX, 5, 0x31, 0x32}), 502},
        {"check byte off by one", Bytes({STX, 2, 0x31, 0x32, 0x6C, EOT}), 504},
    };
    for (const Case& c : cases) {
        try {
            ParseFrame(c.reply);
            ADD_FAILURE() << c.name;
        } catch (const ETesseraMtrException& e) {
            EXPECT_EQ(e.Number(), c.number) << c.name;
        }
    }
}

TEST(TsrFramesTest, ReplyIsCollectedByLen)
{
    const std::string ackEnd = Bytes({ACK});
    const std::string frameEnds = Bytes({ACK, ETX, EOT});
    // A frame whose LEN and data bytes equal ACK, ETX and EOT.
    const std::string frame = EncodeFrame(Bytes({ACK, ETX, EOT, 0x41, ACK, 0x42}), true);
    // Six data bytes make LEN 6, the value of ACK, so even the length byte looks like an end byte.
    // The loop below proves little if this stops being true.
    ASSERT_EQ(frame[1], static_cast<char>(ACK));
    const std::string reply = Bytes({ACK}) + frame;
    // The reply is 11 bytes long, and its prefixes of 1 to 10 bytes must count as unfinished
    // although several of them end in ACK, ETX or EOT.
    for (size_t n = 1; n < reply.size(); ++n)
        EXPECT_FALSE(ReplyComplete(reply.substr(0, n), frameEnds)) << n;
    EXPECT_TRUE(ReplyComplete(reply, frameEnds));
    // A reply that ends with a second ACK after its frame waits for it.
    EXPECT_FALSE(ReplyComplete(reply, ackEnd));
    EXPECT_TRUE(ReplyComplete(reply + Bytes({ACK}), ackEnd));
    // Without a frame the second ACK ends it; the first byte never counts.
    EXPECT_FALSE(ReplyComplete(Bytes({ACK}), ackEnd));
    EXPECT_TRUE(ReplyComplete(Bytes({ACK, ACK}), ackEnd));
    EXPECT_TRUE(ReplyComplete(Bytes({ACK}) + EncodeFrame("", true), frameEnds));
}

TEST(TsrFramesTest, StatusWord)
{
    struct Case {
        uint16_t word;
        int number; // 0: nothing raised
    };
    // The words with bit 8 set (0x2100, 0x21C1, 0xFF00) raise nothing, whatever their low byte.
    // 0x20C1 has it clear and gives the same 527 as 0x00C1.
    const Case cases[] = {
        {0x00C1, 527}, {0x0000, 534}, {0x00D1, 532}, {0x00FE, 511}, {0x00FF, 0},
        {0x0042, 533}, {0x2100, 0},   {0x21C1, 0},   {0xFF00, 0},   {0x20C1, 527},
    };
    for (const Case& c : cases) {
        try {
            RaiseStatus(c.word);
            // Reached when the call returns, so a word that should have raised fails here; one
            // that raises without need fails in the handler, where its number is compared with 0.
            EXPECT_EQ(c.number, 0) << std::hex << c.word;
        } catch (const eSendaroMtrException& e) {
            EXPECT_EQ(e.Number(), c.number) << std::hex << c.word;
        }
    }
    try {
        RaiseStatus(0x00C1);
    } catch (const eSendaroMtrException& e) {
        EXPECT_STREQ(e.what(), "Number out of range");
    }
}

} // namespace
} // namespace beacon::tessera
