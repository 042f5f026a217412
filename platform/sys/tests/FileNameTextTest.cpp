// File names as bytes across UTF-16: every name comes back byte for byte,
// well-formed names convert as text does, and each stray byte stands alone.
#include "platform/sys/FileNameText.h"
#include "platform/sys/Utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::sys::FileNameFromUtf16;
using platform::sys::FileNameToUtf16;

struct NameCase {
    const char* name;
    std::string bytes;
    std::u16string text; // as it crosses; empty: as Utf8ToUtf16 gives it
};

const NameCase kNames[] = {
    {"Ascii", "a.kjf", {}},
    {"Umlaut", "M\xC3\xBCller.kjf", {}},
    {"OutsideTheBasicPlane", "\xF0\x9F\x98\x80.kjf", {}},
    // U+1F480, whose low half U+DC80 could stand for a byte, then such a byte.
    {"APairWhoseLowHalfLooksLikeAByte", "\xF0\x9F\x92\x80\x80", u"\xD83D\xDC80\xDC80"},
    {"AReplacementCharacterItself", "\xEF\xBF\xBD", {}},
    {"Latin1", "M\xFCller", u"M\xDCFCller"},
    {"CutInsideACharacter", "Ann\xC3", u"Ann\xDCC3"},
    {"AnEncodedSurrogate", "\xED\xB2\x80", u"\xDCED\xDCB2\xDC80"},
    {"AnOverlongSlash", "\xC0\xAF", u"\xDCC0\xDCAF"},
    {"AStrayContinuationBetweenCharacters", "\xC3\xBC\x80\xC3\xBC", u"\xFC\xDC80\xFC"},
};

class FileNameText : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameText, ComesBackByteForByte)
{
    const NameCase& c = GetParam();
    const std::u16string text = FileNameToUtf16(c.bytes);
    EXPECT_EQ(text, c.text.empty() ? platform::sys::Utf8ToUtf16(c.bytes) : c.text);
    EXPECT_EQ(FileNameFromUtf16(text), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Names, FileNameText, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

// Text from elsewhere: a lone surrogate that stands for no byte is replaced,
// as Utf16ToUtf8 replaces it.
TEST(FileNameTextFromElsewhere, ALoneSurrogateOfNoByteIsReplaced)
{
    for (const std::u16string& text : {std::u16string(u"a\xD800"), std::u16string(u"\xDC10"), std::u16string(u"\xDFFF")})
        EXPECT_EQ(FileNameFromUtf16(text), platform::sys::Utf16ToUtf8(text));
}

} // namespace
