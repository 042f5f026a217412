/*
 * Checks the conversion between UTF-8 and the single-byte Windows-1252 code page, and the
 * fixed-size text fields built on it. The parameterised cases cover single conversions; the tests
 * after them cover a round trip over byte values and the bytes of a field that follow its text.
 */
#include "VelKjfFormat/AnsiText.h"

#include <gtest/gtest.h>

#include <string>

namespace VelKjfFormat {
namespace {

struct AnsiCase {
    const char* utf8;
    std::size_t maxChars;
    const char* ansi;
};

class Utf8ToAnsiTest : public ::testing::TestWithParam<AnsiCase> {};

TEST_P(Utf8ToAnsiTest, ConvertsAndCutsOnCharacters)
{
    EXPECT_EQ(Utf8ToAnsi(GetParam().utf8, GetParam().maxChars), GetParam().ansi);
}

// A well-formed character outside the code page becomes one question mark however many bytes it
// has, while the malformed sequences give one for each byte, as the encoded surrogate ED A0 80
// shows with three.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToAnsiTest,
    ::testing::Values(AnsiCase{"plain", 10, "plain"}, AnsiCase{"M\u00fcller", 10, "M\xFCller"},
                      AnsiCase{"\u20ac \u2122 \u0178 \u0152", 10, "\x80 \x99 \x9F \x8C"},
                      // characters, not bytes, count: two-byte and three-byte characters cut whole
                      AnsiCase{"\u00e4\u00f6\u00fc", 2, "\xE4\xF6"}, AnsiCase{"\u20ac\u20ac\u20ac", 1, "\x80"},
                      // outside the code page, and malformed UTF-8
                      AnsiCase{"\u03a9\U0001F600x", 10, "??x"}, AnsiCase{"a\xC3", 10, "a?"},
                      AnsiCase{"\xE2\x82", 10, "??"}, AnsiCase{"\xC0\xAF", 10, "??"},
                      AnsiCase{"\xED\xA0\x80", 10, "???"}, AnsiCase{"", 10, ""}));

TEST(AnsiTextTest, EveryByteSurvivesARoundTrip)
{
    // Windows-1252 leaves a few values such as 0x81 undefined, and they have to survive as well.
    for (int b = 1; b < 256; ++b) {
        std::string ansi(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(ansi), 1), ansi) << b;
    }
    EXPECT_EQ(AnsiToUtf8("\x80\xFC"), "\u20ac\u00fc");
}

TEST(AnsiTextTest, FieldHoldsAtMostOneCharacterLessThanItsSize)
{
    // The 0xAA filling shows whether the bytes after the text are really written.
    std::vector<std::uint8_t> field(5, 0xAA);
    PutAnsiText(field, "\u00fcberlang");
    EXPECT_EQ(field, (std::vector<std::uint8_t>{0xFC, 'b', 'e', 'r', 0}));
    EXPECT_EQ(GetAnsiText(field), "\u00fcber");
    // The shorter text has to wipe out what the longer one left behind.
    PutAnsiText(field, "a");
    EXPECT_EQ(field, (std::vector<std::uint8_t>{'a', 0, 0, 0, 0}));
}

TEST(AnsiTextTest, TextEndsAtAnEmbeddedZeroAndTheRestOfTheFieldStaysZero)
{
    std::vector<std::uint8_t> field(6, 0xAA);
    // The explicit length keeps the zero and the letters after it in the string; a plain literal
    // would end at "ab".
    PutAnsiText(field, std::string("ab\0cd", 5));
    EXPECT_EQ(field, (std::vector<std::uint8_t>{'a', 'b', 0, 0, 0, 0}));
}

TEST(AnsiTextTest, FieldWithoutTerminatorReadsToItsEnd)
{
    std::vector<std::uint8_t> field{'a', 'b', 'c'};
    EXPECT_EQ(GetAnsiText(field), "abc");
}

} // namespace
} // namespace VelKjfFormat
