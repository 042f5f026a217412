/*
 * Tests a small printf replacement that takes its arguments as a typed list, so a pattern and its
 * arguments can disagree without reading past the list. The first cases match what printf writes,
 * the next give patterns that do not fit their arguments. The rest deal with how numbers look:
 * independence from the process locale, a decimal separator chosen by the caller, and the rounding
 * of halves.
 */
#include "VelUtilities/CPrintfFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

using Args = std::vector<CPrintfFormat::Arg>;

struct FormatCase {
    const char* pattern;
    Args args;
    const char* expected;
};

TEST(CPrintfFormat, FillsEachConversionFromItsArgument)
{
    // 0.125 is exact in binary, so "%.2f" meets a true half and goes to the even digit, 0.12.
    const FormatCase cases[] = {
        {"%s (%s)", {"Blood Glucose", "mg/dL"}, "Blood Glucose (mg/dL)"},
        {"%d of %u, %ld", {-3, 4u, 40000L}, "-3 of 4, 40000"},
        {"%f|%lf", {1.5, 2.0}, "1.500000|2.000000"},
        {"%.1f%%", {100.0 / 3}, "33.3%"},
        {"%.0lf U", {2.0}, "2 U"},
        {"%.f", {2.5}, "2"}, // no digits: no decimals, halves to even as printf does
        {"%.2f", {0.125}, "0.12"},
        {"%.12f", {0.1}, "0.100000000000"},
        {"%s%d%s", {"%s %.", 1, "f %s"}, "%s %.1f %s"}, // texts go in unread
        {"100%% done", {}, "100% done"},
        {"", {1}, ""},
    };
    for (const FormatCase& c : cases) EXPECT_EQ(CPrintfFormat::Format(c.pattern, c.args), c.expected) << c.pattern;
}

// Translated patterns that do not match what the code passes.
TEST(CPrintfFormat, BadPatternsStayAsWrittenAndReadNothingPastTheList)
{
    // A conversion whose argument has the wrong kind stays as written but still uses that argument
    // up: in "%d %s" with "text" and "b", the second conversion gets "b". Kinds must match
    // exactly, so an int does not fill "%ld" or "%u". A sequence that is not a supported
    // conversion takes nothing, which is why "%i%d" with 4 gives "%i4".
    const FormatCase cases[] = {
        // missing arguments
        {"%s - %s", {"06:00"}, "06:00 - %s"},
        {"%d%%", {}, "%d%"},
        {"%.1f %s %d", {1.25}, "1.2 %s %d"},
        // extra arguments
        {"%s", {"a", "b", 3}, "a"},
        {"no conversion", {"a", 1.0}, "no conversion"},
        // arguments of another kind: the conversion stays, the next keeps its pairing
        {"%d %s", {"text", "b"}, "%d b"},
        {"%s %d", {7, 8}, "%s 8"},
        {"%f", {3}, "%f"},
        {"%.2lf", {"1.5"}, "%.2lf"},
        {"%ld", {3}, "%ld"},
        {"%d", {3L}, "%d"},
        {"%u", {-1}, "%u"},
        {"%d", {3u}, "%d"},
        {"%s", {2.5}, "%s"},
        // not conversions: plain text, no argument taken
        {"%x %5d %-s %.123f %l %", {1}, "%x %5d %-s %.123f %l %"},
        {"%i%d", {4}, "%i4"},
    };
    for (const FormatCase& c : cases) EXPECT_EQ(CPrintfFormat::Format(c.pattern, c.args), c.expected) << c.pattern;
}

TEST(CPrintfFormat, NullTextIsEmpty)
{
    // A typed null pointer, so that the argument is a text and matches %s.
    const char* none = nullptr;
    EXPECT_EQ(CPrintfFormat::Format("[%s]", {none}), "[]");
}

class CommaProcessLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied into a string because a later setlocale call may overwrite the text it returned.
        previous_ = std::setlocale(LC_NUMERIC, nullptr);
        // The same locale is spelled differently from system to system. Without either spelling
        // the test is skipped, as it would prove nothing.
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8"))
            GTEST_SKIP() << "no German locale installed";
    }
    void TearDown() override { std::setlocale(LC_NUMERIC, previous_.c_str()); }

private:
    std::string previous_;
};

TEST_F(CommaProcessLocale, NumbersKeepTheirPoint)
{
    // Under this locale plain printf would write "5,5"; Format has to keep the point.
    EXPECT_EQ(CPrintfFormat::Format("%.1f|%f|%d", {5.5, 0.25, 1000}), "5.5|0.250000|1000");
}

TEST(CPrintfFormat, DecimalSeparatorGivenReachesNumbersOnly)
{
    // The points in "a.m." come from a text argument and stay; only the one in 33.3 is replaced.
    EXPECT_EQ(CPrintfFormat::Format("%s %.1f%% (%d)", {"a.m. Readings", 100.0 / 3, 1}, ","), "a.m. Readings 33,3% (1)");
    // The separator may be longer than one character, and a number without decimals gets none.
    EXPECT_EQ(CPrintfFormat::Format("%.0f %f", {2.0, 1.5}, "<>"), "2 1<>500000");
}

// Asked to, a double's halves are rounded away from zero as a reader
// rounds the number written (6.25 is 6.3); otherwise as its binary value lies.
TEST(CPrintfFormat, HalvesAsAReaderRoundsThem)
{
    using Halves = CPrintfFormat::Halves;
    // 6.25 is an exact half, so the mode alone decides between 6.3 and 6.2. The double nearest
    // 0.15 lies slightly below it and would give 0.1 by its binary value, yet AwayFromZero gives
    // 0.2. -0.04 rounds to zero and loses its sign, and 99.96 carries into a new digit.
    const struct {
        const char* pattern;
        double value;
        Halves halves;
        const char* text;
    } cases[] = {
        {"%.1f", 6.25, Halves::AwayFromZero, "6,3"},       {"%.1f", 6.25, Halves::AsTheBinaryValueLies, "6,2"},
        {"%.1f", 31.25, Halves::AwayFromZero, "31,3"},     {"%.1f", 0.15, Halves::AwayFromZero, "0,2"},
        {"%.0f", 2.5, Halves::AwayFromZero, "3"},          {"%.1f", -6.25, Halves::AwayFromZero, "-6,3"},
        {"%.1f", -0.04, Halves::AwayFromZero, "0,0"},      {"%f", 1.5, Halves::AwayFromZero, "1,500000"},
        {"%.1f", 99.96, Halves::AwayFromZero, "100,0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPrintfFormat::Format(c.pattern, {c.value}, ",", c.halves), c.text) << c.pattern << " " << c.value;
}

} // namespace
