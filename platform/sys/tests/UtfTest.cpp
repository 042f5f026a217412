#include "platform/sys/Utf.h"

#include <gtest/gtest.h>

using namespace platform::sys;

TEST(Utf, RoundTripsAllPlanes)
{
    const std::string texts[] = {"", "plain", "Gr\xC3\xBC\xC3\x9F" "e", "\xE2\x82\xAC 5", "\xF0\x9F\x98\x80 smile"};
    for (const std::string& text : texts)
        EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80").size(), 2u);
}

TEST(Utf, MalformedInputBecomesReplacementCharacters)
{
    EXPECT_EQ(Utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(Utf8ToUtf16("\xC0\x80"), u"\uFFFD\uFFFD");    // overlong form: two bad bytes
    EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), u"\uFFFD");          // cut short
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD"); // lone surrogate
}
