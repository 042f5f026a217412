/*
 * Table-driven checks of small helpers that depend on nothing but their arguments: filling
 * placeholders, splitting lines into tokens, rounding, step sizes, date formats and the choice of
 * message language. Most cases sit on a boundary where a simpler implementation would answer
 * differently.
 */
#include <gtest/gtest.h>

#include "MessageLanguage.h"
#include "NumberHelpers.h"
#include "ShortDateFormat.h"
#include "TextHelpers.h"

namespace VelKjfConv {
namespace {

// A text with placeholders, the inserts in the order they are used, and the result.
struct FormatCase {
    const char* text;
    std::vector<std::string> inserts;
    const char* expected;
};

class FormatTextTest : public ::testing::TestWithParam<FormatCase> {};

// An inserted text is not searched again: "%d" put into "one %s" stays as it is, and the second
// insert is left over. A placeholder without an insert also stays.
TEST_P(FormatTextTest, PlacesEachInsertAtTheFirstRemainingPlaceholder) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatText(c.text, c.inserts), c.expected);
}

// The inserts are texts, so the letter of a placeholder does not matter. A width is dropped
// without padding: %3d with "5" gives "5".
INSTANTIATE_TEST_SUITE_P(Cases, FormatTextTest, ::testing::Values(
    FormatCase{"Patient %d: stream %s failed", {"3", "7"}, "Patient 3: stream 7 failed"},
    FormatCase{"%s before %d", {"a", "b"}, "a before b"},
    FormatCase{"width %3d dropped, %ld long", {"5", "6"}, "width 5 dropped, 6 long"},
    FormatCase{"no placeholder", {"x"}, "no placeholder"},
    FormatCase{"one %s", {"%d", "y"}, "one %d"},
    FormatCase{"%s and %s", {"only"}, "only and %s"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return "Case" + std::to_string(info.index); });

// A line to split and the state of the cursor afterwards, which shows where a further read would
// start.
struct TokenCase {
    const char* line;
    char separator;
    std::vector<std::string> tokens; // tokens read until NextToken answers false or 6 reads
    const char* rest;                // what the cursor holds after the last read
};

class NextTokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(NextTokenTest, SplitsTrimsAndStopsAtTheLineEnd) {
    const TokenCase& c = GetParam();
    TokenCursor cursor{c.line};
    std::vector<std::string> tokens;
    std::string token;
    // The limit of 6 is needed because NextToken goes on answering true with empty tokens at a
    // line end. In the first case three tokens are followed by three empty ones.
    for (int i = 0; i < 6 && NextToken(cursor, c.separator, token); ++i) tokens.push_back(token);
    EXPECT_EQ(tokens, c.tokens);
    EXPECT_EQ(cursor.rest, c.rest);
}

// A token counts only when a separator or a line end follows it. "no end" therefore gives nothing
// and stays in the cursor, and of "a" and "b" only the first is returned.
INSTANTIATE_TEST_SUITE_P(Cases, NextTokenTest, ::testing::Values(
    // The last token runs to the line end; after it the cursor stays on the
    // line end and every further read gives an empty token.
    TokenCase{"1\t 12/24/2025 \t8:05\n", '\t', {"1", "12/24/2025", "8:05", "", "", ""}, "\n"},
    TokenCase{"no end", '\t', {}, "no end"},
    TokenCase{"a\tb", '\t', {"a"}, "b"},
    // 'X' stops on the separator after a non-empty token, so the same read
    // gives the empty token next and then moves on.
    TokenCase{"12X34\n", 'X', {"12", "", "34", "", "", ""}, "\n"}),
    [](const ::testing::TestParamInfo<TokenCase>& info) { return "Case" + std::to_string(info.index); });

TEST(NumberHelpersTest, RoundToRoundsHalfUpThroughTheDecimalText) {
    // 2.675 has no exact binary form and is stored slightly below its value, so rounding the
    // stored number would give 2.67. 1.25 goes up to 1.3, not to the even digit, and 99.95 carries
    // over to 100.
    struct Case {
        double value;
        int decimals;
        double expected;
    } cases[] = {{2.675, 2, 2.68}, {2.674, 2, 2.67}, {0.5, 0, 1.0}, {1.25, 1, 1.3}, {7.0, 3, 7.0}, {99.95, 1, 100.0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(RoundTo(c.value, c.decimals), c.expected) << c.value << " " << c.decimals;
}

TEST(NumberHelpersTest, PowerOfTenAndTheProgressStep) {
    struct Case {
        int n;
        std::int64_t power;
    } powers[] = {{-3, 1}, {0, 1}, {1, 10}, {4, 10000}};
    // A negative exponent gives 1, not a fraction, as the result is an integer.
    for (const Case& c : powers) EXPECT_EQ(PowerOfTen(c.n), c.power) << c.n;
    struct StepCase {
        std::int64_t items;
        std::int64_t step;
    } steps[] = {{0, 1}, {1, 1}, {100, 1}, {101, 10}, {1000, 10}, {12345, 1000}, {100000, 1000}, {100001, 10000}};
    // The expected step is the smallest power of ten that divides the work into at most 100 parts:
    // 100000 items fit with 1000, one more needs 10000. No items still give 1, so the step can be
    // used as a divisor.
    for (const StepCase& c : steps) EXPECT_EQ(ProgressStep(c.items), c.step) << c.items;
}

TEST(ShortDateFormatTest, TwoDigitYearsWidenFourDigitYearsStayNoYearIsReported) {
    struct Case {
        const char* format;
        std::optional<std::string> expected;
    } cases[] = {{"dd/MM/yy", "dd/MM/yyyy"}, {"yyyy-MM-dd", "yyyy-MM-dd"}, {"MM.DD.YY", "MM.DD.yyyy"},
                 {"YYYY/MM/DD", "YYYY/MM/DD"}, {"dd/MM", std::nullopt}};
    // Only a two-digit year is rewritten, always to small letters; a four-digit year keeps its own
    // case. A format without a year gives nullopt, not the unchanged text.
    for (const Case& c : cases) EXPECT_EQ(WidenedShortDateFormat(c.format), c.expected) << c.format;
}

TEST(MessageLanguageTest, OneLetterTextsSelectTheLanguageOthersStayEnglish) {
    struct Case {
        const char* text;
        int primary;
        const char* yes;
    } cases[] = {{"D", 7, "&Ja"}, {"DE", 9, "&Yes"}, {"F", 12, "&Oui"}, {"I", 16, "&S\xC3\xAC"},
                 {"E", 10, "&S\xC3\xAD"}, {"USA", 9, "&Yes"}, {"", 9, "&Yes"}};
    // The numbers are Windows primary language identifiers, so E selects Spanish (10), not English
    // (9). DE has two letters and falls back to English, as does the empty text. The escaped bytes
    // in the Italian and Spanish buttons are UTF-8 for the accented letters.
    for (const Case& c : cases) {
        MessageLanguage language = LanguageFromText(c.text);
        EXPECT_EQ(language.primary, c.primary) << c.text;
        EXPECT_EQ(language.sublanguage, 1) << c.text;
        EXPECT_EQ(ButtonText(language, MessageButton::Yes), c.yes) << c.text;
    }
}

} // namespace
} // namespace VelKjfConv
