/*
 * Checks the conversions between UTF-8 and UTF-16 and the cutting of UTF-8 text by characters or
 * by bytes. Two tests convert literal texts directly; the others run tables whose rows give a
 * text, a limit and the expected prefix. The tests share no changing state, so their order does
 * not matter.
 */
#include "platform/sys/Utf.h"

#include <gtest/gtest.h>

using namespace platform::sys;

TEST(Utf, RoundTripsAllPlanes)
{
    // The literals are split where a hex escape would otherwise swallow the next letter: "\x9Fe"
    // would be read as one escape.
    const std::string texts[] = {"", "plain",
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e",
                                 "\xE2\x82\xAC 5", "\xF0\x9F\x98\x80 smile"};
    for (const std::string& text : texts) EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
    // U+1F600 lies above U+FFFF, so UTF-16 needs a surrogate pair for it: one character, two
    // units.
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80").size(), 2u);
}

TEST(Utf, MalformedInputBecomesReplacementCharacters)
{
    EXPECT_EQ(Utf8ToUtf16("a\xFF"
                          "b"),
              u"a\uFFFDb");
    EXPECT_EQ(Utf8ToUtf16("\xC0\x80"), u"\uFFFD\uFFFD");                  // overlong form: two bad bytes
    EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), u"\uFFFD");                        // cut short
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD"); // lone surrogate
}

struct PrefixCase {
    const char* text;
    std::size_t maxChars;
    const char* prefix;
    std::size_t length; // characters of the whole text
};

// "ä" takes two bytes, "午" three, the smiley four.
const PrefixCase kPrefixes[] = {
    {"abc", 10, "abc", 3},
    {"abc", 2, "ab", 3},
    {"abc", 0, "", 3},
    {"", 3, "", 0},
    {"M\xC3\xA4r", 2, "M\xC3\xA4", 3},
    {"\xE5\x8D\x88\xE5\x89\x8D", 1, "\xE5\x8D\x88", 2},
    {"\xF0\x9F\x98\x80!", 1, "\xF0\x9F\x98\x80", 2},
};

TEST(Utf, LengthsAndPrefixesCountCharacters)
{
    for (const PrefixCase& c : kPrefixes) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utf8Prefix(c.text, c.maxChars), c.prefix);
        // The length is that of the whole text, whatever the limit: "abc" cut at 2 gives "ab" but
        // still counts 3.
        EXPECT_EQ(Utf8Length(c.text), c.length);
    }
}

struct BytePrefixCase {
    const char* text;
    std::size_t maxBytes;
    const char* prefix;
};

const BytePrefixCase kBytePrefixes[] = {
    {"abc", 5, "abc"},
    {"abc", 2, "ab"},
    {"a\xC3\xBC"
     "b",
     2, "a"}, // ü would not fit whole
    {"a\xC3\xBC"
     "b",
     3, "a\xC3\xBC"},
    {"\xF0\x9F\x98\x80", 3, ""},
    {"", 0, ""},
};

TEST(Utf, BytePrefixesNeverEndInsideACharacter)
{
    for (const BytePrefixCase& c : kBytePrefixes) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utf8PrefixWithinBytes(c.text, c.maxBytes), c.prefix);
    }
}
