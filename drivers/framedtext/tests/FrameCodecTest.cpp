// Frames of the framed-text protocol.
#include <gtest/gtest.h>

#include "drivers/framedtext/FrameCodec.h"

namespace beacon::framedtext {
namespace {

TEST(FrameCodecTest, FrameCarriesLengthPayloadChecksumAndTerminator)
{
    // "\tAB\t": length 4, checksum 0x6E ^ 0x09 ^ 'A' ^ 'B' ^ 0x09 = 0x6D.
    EXPECT_EQ(*buildFrame("AB", true), std::string("\x02"
                                                   "04\tAB\t6D\x04"));
    // The flag picks the last byte: 0x04 for true, 0x03 for false.
    EXPECT_EQ(buildFrame("AB", false)->back(), '\x03');
    // With no text the two TABs remain, so the length is 02. They cancel out in the checksum,
    // which stays at 0x6E.
    EXPECT_EQ(*buildFrame("", true), std::string("\x02"
                                                 "02\t\t6E\x04"));
}

// The length counts the text and its two TABs, and two hex digits end at FF, which is 255. The two
// checks stand on either side of the limit.
TEST(FrameCodecTest, LinesTooLongForTwoHexDigitsAreRefused)
{
    EXPECT_TRUE(buildFrame(std::string(kMaxFramePayload, 'x'), true));
    EXPECT_FALSE(buildFrame(std::string(kMaxFramePayload + 1, 'x'), true));
}

TEST(FrameCodecTest, HexDigitsInEitherCase)
{
    const struct {
        const char* digits;
        // -1 lies outside 0 to 255, so it cannot be mistaken for a parsed byte.
        int value; // -1: not hex
    } cases[] = {{"00", 0}, {"fF", 255}, {"3b", 0x3B}, {"G0", -1}, {" 1", -1}};
    for (const auto& c : cases) {
        // No length is passed, so each row supplies exactly two characters. The row " 1" shows
        // that a blank is refused and not skipped.
        const auto v = parseHexByte(reinterpret_cast<const uint8_t*>(c.digits));
        EXPECT_EQ(v ? *v : -1, c.value) << c.digits;
    }
}

} // namespace
} // namespace beacon::framedtext
