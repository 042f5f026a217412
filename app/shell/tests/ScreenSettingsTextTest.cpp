// The stored settings text: formatting and scanning the 31 numbers whatever
// the process locale, texts that cannot be used, and dates split to and built
// from six numbers.
#include "app/shell/screens/ScreenSettingsText.h"
#include "platform/sys/OleDate.h"

#include <gtest/gtest.h>

#include <clocale>
#include <numeric>
#include <string>

using platform::sys::MakeDate;

namespace {

// Gives 1 to 31, a different number at each position, so a swapped or dropped number shows in a
// comparison.
SettingsNumbers Counting()
{
    SettingsNumbers n{};
    std::iota(n.begin(), n.end(), 1u);
    return n;
}

// The separator goes between numbers only, so Repeat("7", 3) is "7\t7\t7" with no tab at the end.
std::string Repeat(const std::string& number, int count, const std::string& separator = "\t")
{
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? separator : "") + number;
    return text;
}

} // namespace

TEST(ScreenSettingsText, NumbersAreTabSeparatedDecimals)
{
    SettingsNumbers n = Counting();
    // The largest 32-bit unsigned value; formatted as a signed number it would come out as -1.
    n[30] = 4294967295u;
    EXPECT_EQ(FormatSettingsText(n),
              "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\t20\t21\t22\t23\t"
              "24\t25\t26\t27\t28\t29\t30\t4294967295");
    // Zeros are written out as "0" and not left blank, so the text still has 31 numbers.
    EXPECT_EQ(FormatSettingsText(SettingsNumbers{}), Repeat("0", 31));
}

TEST(ScreenSettingsText, ScanReadsWhatTheFormatWrites)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied because the string setlocale returns may be overwritten by the next setlocale call.
    const std::string saved = old ? old : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // grouping and separators must not matter
    SettingsNumbers n = Counting();
    // Long enough for German digit grouping to write it as 1.000.000, which would not scan back as
    // one number.
    n[0] = 1000000;
    n[30] = 4294967295u;
    EXPECT_EQ(ScanSettingsText(FormatSettingsText(n)), n);
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(ScreenSettingsText, TextsWithout31UsableNumbersAreRefused)
{
    // The rows with one bad number still hold 31 entries, for example 15 sevens, "x" and 15
    // sevens. Their refusal therefore comes from the bad entry and not from a short count.
    // 4294967296 is one more than 32 bits can hold.
    const struct {
        const char* what;
        std::string text;
        bool usable;
    } cases[] = {
        {"31 numbers", Repeat("7", 31), true},
        {"blanks and line ends between", Repeat("7", 31, " \r\n "), true},
        {"leading white space", "  \t" + Repeat("7", 31), true},
        {"what follows the 31st is not read", Repeat("7", 31) + "\tjunk\t9", true},
        {"32 numbers", Repeat("7", 32), true},
        {"empty", "", false},
        {"30 numbers", Repeat("7", 30), false},
        {"30 numbers and a tab", Repeat("7", 30) + "\t", false},
        {"a letter among them", Repeat("7", 15) + "\tx\t" + Repeat("7", 15), false},
        {"a negative number", "-1\t" + Repeat("7", 30), false},
        {"a plus sign", "+1\t" + Repeat("7", 30), false},
        {"beyond 32 bits", "4294967296\t" + Repeat("7", 30), false},
        {"a huge number", std::string(400, '9') + "\t" + Repeat("7", 30), false},
        {"a comma for a tab", Repeat("7", 31, ","), false},
        {"a decimal fraction", "1.5\t" + Repeat("7", 30), false},
    };
    for (const auto& c : cases) EXPECT_EQ(ScanSettingsText(c.text).has_value(), c.usable) << c.what;
}

TEST(ScreenSettingsText, DatesSplitToTheNearestSecond)
{
    // Offsets are in days, so 0.6 / 86400 is 0.6 seconds: 13:59:59.6 rounds up to 14:00:00, while
    // 13:59:59.4 stays. Rounding carries through all fields, as 0.7 seconds past the last second
    // of 2002 gives 2003-01-01. In a negative OLE date the fraction still counts forward from
    // midnight: -1.25 is day -1, 1899-12-29, at a quarter of a day, 06:00.
    const struct {
        DATE date;
        std::uint32_t fields[6];
    } cases[] = {
        {MakeDate(2002, 3, 7, 14, 0, 0), {2002, 3, 7, 14, 0, 0}},
        // A time a floating-point step below 14:00 is 14:00, not 13:59:59.
        {MakeDate(2002, 3, 7, 14, 0, 0) - 1e-10, {2002, 3, 7, 14, 0, 0}},
        {MakeDate(2002, 3, 7, 13, 59, 59) + 0.6 / 86400, {2002, 3, 7, 14, 0, 0}},
        {MakeDate(2002, 3, 7, 13, 59, 59) + 0.4 / 86400, {2002, 3, 7, 13, 59, 59}},
        {MakeDate(2002, 12, 31, 23, 59, 59) + 0.7 / 86400, {2003, 1, 1, 0, 0, 0}},
        {0.0, {1899, 12, 30, 0, 0, 0}},
        {-1.25, {1899, 12, 29, 6, 0, 0}},
        {1e9, {0, 0, 0, 0, 0, 0}}, // beyond the year 9999
    };
    for (const auto& c : cases) {
        // Filled with 9 so that a field left unwritten is noticed, above all in the row that
        // expects six zeros.
        std::uint32_t fields[6] = {9, 9, 9, 9, 9, 9};
        SplitSettingsDate(c.date, fields);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(fields[i], c.fields[i]) << c.date << " field " << i;
    }
}

TEST(ScreenSettingsText, OnlyRealDatesAndTimesAreBuilt)
{
    // Zero can mark refusal because no row expects 1899-12-30 00:00, the date whose value is 0.
    // The two 29 February rows differ only by leap year: 2000 has that day, 2001 does not.
    const struct {
        std::uint32_t fields[6];
        DATE date; // 0: none
    } cases[] = {
        {{2002, 3, 7, 14, 0, 0}, MakeDate(2002, 3, 7, 14, 0, 0)},
        {{2000, 2, 29, 23, 59, 59}, MakeDate(2000, 2, 29, 23, 59, 59)},
        {{2001, 2, 29, 0, 0, 0}, 0},
        {{2002, 0, 7, 0, 0, 0}, 0},
        {{2002, 13, 7, 0, 0, 0}, 0},
        {{2002, 3, 32, 0, 0, 0}, 0},
        {{2002, 3, 0, 0, 0, 0}, 0},
        {{2002, 3, 7, 24, 0, 0}, 0},
        {{2002, 3, 7, 0, 60, 0}, 0},
        {{2002, 3, 7, 0, 0, 60}, 0},
        {{0, 0, 0, 0, 0, 0}, 0},
        {{65536 + 2002, 3, 7, 0, 0, 0}, 0}, // a year that a 16-bit field would wrap to 2002
        {{2002, 65536 + 3, 7, 0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        const auto built = BuildSettingsDate(c.fields);
        if (c.date == 0) {
            EXPECT_FALSE(built) << c.fields[0] << "-" << c.fields[1] << "-" << c.fields[2] << " " << c.fields[3];
        } else {
            // ASSERT, because the next line dereferences the result and an empty one must end the
            // test here.
            ASSERT_TRUE(built) << c.fields[0];
            EXPECT_DOUBLE_EQ(*built, c.date);
        }
    }
}
