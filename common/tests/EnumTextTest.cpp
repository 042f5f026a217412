/*
 * Checks the functions that turn numeric codes into display text, and the helpers that shorten
 * text to a byte or character limit. One table of codes feeds two tests, the first with ample room
 * and the second with buffers too small for most texts. The functions share one contract: write a
 * terminated text into the caller's buffer and return its length in bytes without the terminator.
 * The locale has to be set first, as the texts come from its bundle.
 */
#include "VelUtilities/CEnumText.h"
#include "VelUtilities/CStrBeforeAfter.h"
#include "VelUtilities/CStrCompare.h"
#include "VelUtilities/CStrControl.h"
#include "VelUtilities/CStrDateRange.h"
#include "VelUtilities/CStrMeterFlag.h"
#include "VelUtilities/CStrTimeBlock.h"
#include "VelUtilities/Locale.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

namespace {

using TextFunction = int (*)(std::int32_t, char*, int);

struct TextCase {
    const char* name;
    TextFunction function;
    std::int32_t value;
    const char* expected; // "" for a value outside the table
};

// Texts of VelUtilities' English bundles (ENU and ENG agree on these).
const TextCase kTexts[] = {
    {"control 1", CStrControl::GetControlText, 1, "Control Level 1"},
    {"control 3", CStrControl::GetControlText, 3, "Control Level 3"},
    {"control none", CStrControl::GetControlText, 0, ""},
    {"control 4", CStrControl::GetControlText, 4, ""},
    {"flag 1", CStrMeterFlag::GetMeterFlagText, 1, "Temperature warning"},
    {"flag 4", CStrMeterFlag::GetMeterFlagText, 4, "Date and time not valid"},
    {"flag 8", CStrMeterFlag::GetMeterFlagText, 8, "Time set on meter"},
    {"flag 32", CStrMeterFlag::GetMeterFlagText, 32, "Meter flag 32"},
    {"flags 1|2", CStrMeterFlag::GetMeterFlagText, 3, ""},
    {"flag 64", CStrMeterFlag::GetMeterFlagText, 64, ""},
    {"block name 1", CStrTimeBlock::GetTimeBlockName, 1, "Before Breakfast"},
    {"block name 8", CStrTimeBlock::GetTimeBlockName, 8, "Night"},
    {"block name 0", CStrTimeBlock::GetTimeBlockName, 0, ""},
    {"block name 9", CStrTimeBlock::GetTimeBlockName, 9, ""},
    {"block abbrev 1", CStrTimeBlock::GetTimeBlockAbbrev, 1, "BB"},
    {"block abbrev 8", CStrTimeBlock::GetTimeBlockAbbrev, 8, "Ngt"},
    {"block label 2", CStrTimeBlock::GetTimeBlockLabel, 2, "After breakfast"},
    {"before/after 0", CStrBeforeAfter::GetBeforeAfterName, 0, "Night"},
    {"before/after 1", CStrBeforeAfter::GetBeforeAfterName, 1, "Before Meals"},
    {"before/after 3", CStrBeforeAfter::GetBeforeAfterName, 3, "Evening"},
    {"before/after 4", CStrBeforeAfter::GetBeforeAfterName, 4, ""},
    {"range all", CStrDateRange::GetDateRangeName, 7, "All Days"},
    {"range sunday", CStrDateRange::GetDateRangeName, 16, "Sundays"},
    {"range monday", CStrDateRange::GetDateRangeName, 32, "Mondays"},
    {"range saturday", CStrDateRange::GetDateRangeName, 1024, "Saturdays"},
    {"range workdays", CStrDateRange::GetDateRangeName, 2048, "Workdays"},
    {"range non-workdays", CStrDateRange::GetDateRangeName, 4096, "Non-workdays"},
    {"range sunday|monday", CStrDateRange::GetDateRangeName, 16 | 32, "Selected Days"},
    {"range past 7 days", CStrDateRange::GetDateRangeName, 3, "Selected Days"},
    {"compare 0", CStrCompare::GetCompareName, 0, "Before Meals vs. After Meals"},
    {"compare 5", CStrCompare::GetCompareName, 5, "Workdays vs. Non-workdays"},
    {"compare 6", CStrCompare::GetCompareName, 6, "Comparison"},
    {"compare -1", CStrCompare::GetCompareName, -1, "Comparison"},
};

class EnumTexts : public ::testing::TestWithParam<TextCase> {
protected:
    // 1033 is US English, the language of the expected texts. A failed assertion here keeps the
    // test body from running.
    void SetUp() override { ASSERT_TRUE(VelUtilities::SetLocale(1033)); }
};

TEST_P(EnumTexts, MapValuesToSatelliteStrings)
{
    const TextCase& c = GetParam();
    char buffer[100];
    // The filler leaves no zero byte behind, so the comparison holds only if the function writes
    // its own terminator, even for an empty text.
    std::memset(buffer, 'x', sizeof buffer);
    const int copied = c.function(c.value, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(copied, static_cast<int>(std::strlen(c.expected)));
}

TEST_P(EnumTexts, CutToTheBuffer)
{
    const TextCase& c = GetParam();
    // Room for three bytes and the terminator: "Night" comes back as "Nig" with 3, while "BB" fits
    // whole with 2.
    char small[4];
    const int copied = c.function(c.value, small, sizeof small);
    EXPECT_EQ(std::string(small), std::string(c.expected).substr(0, 3));
    EXPECT_EQ(copied, static_cast<int>(std::strlen(small)));

    // One byte holds just the terminator, so nothing counts as copied and the filler must be
    // overwritten.
    char one[1] = {'x'};
    EXPECT_EQ(c.function(c.value, one, 1), 0);
    EXPECT_EQ(one[0], '\0');
    // A null buffer of size 0 is a valid call and returns 0.
    EXPECT_EQ(c.function(c.value, nullptr, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, EnumTexts, ::testing::ValuesIn(kTexts), [](const auto& info) {
    std::string name;
    // Test names may hold only letters, digits and underscores, and must be unique within the
    // suite: "flags 1|2" becomes "flags_1_2". The cast is needed because isalnum is undefined for
    // negative char values.
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

struct CutCase {
    const char* text;
    // Bytes in the buffer, terminator included. "Mär" has four bytes in UTF-8: size 4 leaves
    // three, enough for "Mä"; size 3 leaves two, which would split the "ä", so just "M" remains.
    int size;
    const char* expected;
};

// Cuts never split a character.
const CutCase kCuts[] = {
    {"abc", 10, "abc"}, {"abc", 3, "ab"}, {"Mär", 3, "M"}, {"Mär", 4, "Mä"}, {"午前", 4, "午"}, {"午前", 3, ""},
};

class TextCuts : public ::testing::TestWithParam<CutCase> {};

TEST_P(TextCuts, EndOnACharacterBoundary)
{
    // Must be at least as large as the biggest size in the table, since the call is told the
    // table's size and not this one.
    char buffer[16];
    const int copied = CopyTextToBuffer(GetParam().text, buffer, GetParam().size);
    EXPECT_STREQ(buffer, GetParam().expected);
    EXPECT_EQ(copied, static_cast<int>(std::strlen(GetParam().expected)));
}

INSTANTIATE_TEST_SUITE_P(Table, TextCuts, ::testing::ValuesIn(kCuts));

TEST(EnumTextLimit, KeepsAtMost99Characters)
{
    EXPECT_EQ(CutToChars(std::string(120, 'a'), CEnumText::kMaxChars), std::string(99, 'a'));
    // The limit is in characters, so two of them keep four bytes here.
    EXPECT_EQ(CutToChars("ääää", 2), "ää");
}

} // namespace
