// Names compared by full case folding.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/CaseFold.h"

namespace platform::text {
namespace {

struct FoldingCase {
    const char* a;
    const char* b;
    unsigned flags;
    int sign;
};

// With flags 0 case still counts: after "S", c (0x63) is above C (0x43), hence 1. "_" (0x5F) lies
// above "A" (0x41) but below "a" (0x61), so the "_a" row gives -1 only if the letters are folded
// before they are ordered. Case folding alone leaves fullwidth letters fullwidth, and they sort
// after ASCII until FoldWidth is added.
const FoldingCase kCases[] = {
    {"Schlüssel", "SCHLÜSSEL", FoldCase, 0},
    {"STRASSE", "straße", FoldCase, 0},  // full folding: ß is ss
    {"ΣΊΣΥΦΟΣ", "σίσυφος", FoldCase, 0}, // final sigma
    {"ДОБРЫЙ", "добрый", FoldCase, 0},
    {"Software", "SOFTWARE", FoldCase, 0},
    {"Müller", "Muller", FoldCase, 1}, // accents count
    {"_a", "A", FoldCase, -1},         // ASCII orders as lower case
    {"abc", "abd", FoldCase, -1},
    {"Schlüssel", "SCHLÜSSEL", 0, 1},
    {"ＡＢＣ", "abc", FoldCase, 1},
    {"ＡＢＣ", "abc", FoldCase | FoldWidth, 0},
    {"ｶﾀｶﾅ", "カタカナ", FoldWidth, 0},
    {"", "", FoldCase, 0},
};

class Folding : public ::testing::TestWithParam<FoldingCase> {};

TEST_P(Folding, IgnoresWhatTheFlagsSay)
{
    const FoldingCase& c = GetParam();
    const int r = CompareFolded(c.a, c.b, c.flags);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    const int back = CompareFolded(c.b, c.a, c.flags);
    // Swapping the texts must flip the sign, or the order could not serve a sort.
    EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
}

INSTANTIATE_TEST_SUITE_P(Table, Folding, ::testing::ValuesIn(kCases));

TEST(CaseFold, InvalidUtf8ComparesByBytesAfterValidText)
{
    // Neither is UTF-8: 0xFC never occurs in it, and 0xDC starts a two-byte character but an S
    // follows.
    const std::string bad1 = "Schl\xFCssel", bad2 = "SCHL\xDCSSEL";
    EXPECT_EQ(CompareFolded(bad1, bad1), 0);
    EXPECT_NE(CompareFolded(bad1, bad2), 0);
    EXPECT_GT(CompareFolded(bad1, "Schlüssel"), 0);
    EXPECT_LT(CompareFolded("Schlüssel", bad2), 0);
}

} // namespace
} // namespace platform::text

namespace platform::text {
namespace {

TEST(CaseFold, FoldedTextAgreesWithTheComparison)
{
    // Each text meets every other and itself, so equal and unequal results are both checked:
    // "STRASSE" and "straße" both fold to "strasse".
    const char* const texts[] = {"Müller", "MÜLLER", "STRASSE", "straße", "ΣΊΣΥΦΟΣ", "ABC", "Ab%_c"};
    for (const char* a : texts)
        for (const char* b : texts)
            EXPECT_EQ(FoldedText(a) == FoldedText(b), EqualFolded(a, b)) << a << " vs " << b;
    EXPECT_EQ(FoldedText("Ab%_c"), "ab%_c");
    EXPECT_EQ(FoldedText("Schl\xDCssel"), "Schl\xDCssel"); // not UTF-8: unchanged
}

} // namespace
} // namespace platform::text
