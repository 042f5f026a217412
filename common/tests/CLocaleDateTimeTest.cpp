/*
 * Checks the text that CLocaleDateTime makes of a date, mostly with tables whose rows run as
 * separate tests. A formatter takes one locale for its pictures, which fix the order and
 * separators of a date or time, and another for the day and month names. Further tests cover
 * removing the seconds from a picture, writing into fixed buffers, looking up names, and changing
 * locales once something has been cached. Expected texts are UTF-8, so sizes count bytes and not
 * characters.
 */
#include "VelUtilities/CLocaleDateTime.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>

namespace {

// Friday 5 March 2004, 14:05:09.
const DATE kFriday = platform::sys::MakeDate(2004, 3, 5, 14, 5, 9);

// The two locales are separate so that a row can mix them: pictures of 1033 with names of 1031
// give "Freitag, März 05, 2004".
struct FormatCase {
    unsigned long pictureLocale;
    unsigned long nameLocale;
    DATE date;
    const char* pattern;
    const char* expected;
};

// %N and %E pad to two digits where %n and %e do not. An unknown letter vanishes with its percent
// sign, and so does a lone percent sign at the end. In a DATE the whole part counts days from 30
// December 1899 and the fraction gives the time of day regardless of sign: -1.25 is one day
// earlier, 29 December, at a quarter of the day, 6:00 AM.
const FormatCase kGolden[] = {
    // German
    {1031, 1031, kFriday, "%L", "Freitag, 5. März 2004"},
    {1031, 1031, kFriday, "%l", "05.03.2004"},
    {1031, 1031, kFriday, "%t", "14:05:09"},
    {1031, 1031, kFriday, "%g", "14:05"},
    {1031, 1031, kFriday, "%D %d %M %m", "Freitag Fr März Mrz"},
    {1031, 1031, kFriday, "%e.%N.%Y", "5.03.2004"},
    // French
    {1036, 1036, kFriday, "%L", "vendredi 5 mars 2004"},
    {1036, 1036, kFriday, "%l %t", "05/03/2004 14:05:09"},
    {1036, 1036, platform::sys::MakeDate(2004, 2, 1), "%L", "dimanche 1 février 2004"},
    {1036, 1036, kFriday, "%d %m", "ven. mars"},
    // Japanese: quoted year, month and day signs stay literal
    {1041, 1041, kFriday, "%L", "2004年3月5日"},
    {1041, 1041, kFriday, "%l", "2004/03/05"},
    {1041, 1041, kFriday, "%t", "14:05:09"},
    {1041, 1041, kFriday, "%g", "14:05"},
    {1041, 1041, kFriday, "%D %d", "金曜日 金"},
    // US English
    {1033, 1033, kFriday, "%L", "Friday, March 05, 2004"},
    {1033, 1033, kFriday, "%l", "3/5/2004"},
    {1033, 1033, kFriday, "%t", "2:05:09 PM"},
    {1033, 1033, kFriday, "%g", "2:05 PM"},
    {1033, 1033, platform::sys::MakeDate(2004, 3, 5, 0, 30, 0), "%t", "12:30:00 AM"},
    {1033, 1033, platform::sys::MakeDate(2004, 3, 5, 12, 0, 0), "%g", "12:00 PM"},
    // Spanish: the quoted "de" is not read as a day
    {3082, 3082, kFriday, "%L", "viernes, 05 de marzo de 2004"},
    // Swedish and British English, Italian and Dutch
    {1053, 1053, kFriday, "%L", "den 5 mars 2004"},
    {2057, 2057, kFriday, "%L %t", "05 March 2004 14:05:09"},
    {1040, 1040, kFriday, "%t %g", "14.05.09 14.05"},
    {1043, 1043, kFriday, "%l", "5-3-2004"},
    // Pictures of one locale, names of another
    {1031, 1033, kFriday, "%L", "Friday, 5. March 2004"},
    {1033, 1031, kFriday, "%L", "Freitag, März 05, 2004"},
    // Pattern letters
    {1033, 1033, kFriday, "%y", "04"},
    {1033, 1033, kFriday, "%n/%E", "3/05"},
    {1033, 1033, platform::sys::MakeDate(2004, 11, 25), "%N %n %E %e", "11 11 25 25"},
    {1033, 1033, kFriday, "a%Qb", "ab"},
    {1033, 1033, kFriday, "100%", "100"},
    {1033, 1033, kFriday, "no fields", "no fields"},
    {1033, 1033, platform::sys::MakeDate(1899, 12, 30), "%Y-%N-%E %D", "1899-12-30 Saturday"},
    {1033, 1033, -1.25, "%Y-%N-%E %H", "1899-12-29 "}, // %H is no pattern letter
    {1033, 1033, -1.25, "%t", "6:00:00 AM"},
    // A locale the table does not know has no pictures or names
    {1049, 1049, kFriday, "[%L|%D|%Y]", "[||2004]"},
};

class GoldenFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(GoldenFormats, GiveTheExpectedText)
{
    const FormatCase& c = GetParam();
    CLocaleDateTime formatter(c.pictureLocale, c.nameLocale);
    EXPECT_EQ(formatter.Format(c.date, c.pattern), c.expected) << c.pattern;
    char buffer[128];
    // The buffer overload returns the bytes written with the terminating null: "05.03.2004" gives
    // 11, and "2004年3月5日" gives 16 because each of its three signs takes three bytes.
    EXPECT_EQ(formatter.Format(c.date, c.pattern, buffer, sizeof buffer),
              static_cast<int>(std::string(c.expected).size()) + 1);
    EXPECT_STREQ(buffer, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, GoldenFormats, ::testing::ValuesIn(kGolden));

// The process locale (as a German user's environment sets it) changes nothing.
TEST(GoldenFormatsUnderGermanProcessLocale, GiveTheSameTexts)
{
    // Stops here with a hint if the system lacks the locale, because constructing std::locale with
    // that name would throw.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "scripts/setup.sh generates de_DE.UTF-8";
    const std::locale previous = std::locale::global(std::locale("de_DE.UTF-8"));
    for (const FormatCase& c : kGolden) {
        CLocaleDateTime formatter(c.pictureLocale, c.nameLocale);
        EXPECT_EQ(formatter.Format(c.date, c.pattern), c.expected) << c.pattern;
    }
    // Both the C++ global locale and the C library's are put back, or later tests in the process
    // would run under German rules.
    std::locale::global(previous);
    std::setlocale(LC_ALL, "C");
}

struct SecondsCase {
    const char* picture;
    const char* expected;
};

// The separator before the seconds goes with them, even as quoted text, so "H'h'mm's'ss" loses its
// 's' too. Where the seconds come first, as in "ss:mm", the separator after them goes instead. The
// space before the tt marker stays.
const SecondsCase kSeconds[] = {
    {"HH:mm:ss", "HH:mm"},     {"h:mm:ss tt", "h:mm tt"}, {"H.mm.ss", "H.mm"}, {"ss:mm", "mm"},
    {"tt h:mm:ss", "tt h:mm"}, {"HHmmss", "HHmm"},        {"H:mm", "H:mm"},    {"ss", ""},
    {"H'h'mm's'ss", "H'h'mm"},
};

class SecondsRemoval : public ::testing::TestWithParam<SecondsCase> {};

TEST_P(SecondsRemoval, TakesTheSeparatorWithThem)
{
    EXPECT_EQ(CLocaleDateTime::RemoveSeconds(GetParam().picture), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, SecondsRemoval, ::testing::ValuesIn(kSeconds));

struct PictureCase {
    unsigned long pictureLocale;
    unsigned long nameLocale;
    DATE date;
    const char* picture;
    const char* expected;
};

// The length of a run of letters selects the form: d is 5, dd is 05, ddd is Fri and dddd is
// Friday. Runs such as yyy or ddddd give nothing, and the bar makes that visible at the end of a
// text. Within quotes a doubled quote stands for one, and an opening quote without its partner
// makes the rest literal.
const PictureCase kPictures[] = {
    {1033, 1033, platform::sys::MakeDate(2004, 3, 5, 0, 30, 0), "h:mm t", "12:30 A"},
    {1041, 1041, kFriday, "H:mm t", "14:05 午"}, // the first character, not the first byte
    {1041, 1041, kFriday, "H:mm tt", "14:05 午後"},
    {1031, 1033, kFriday, "h:mm tt", "2:05 PM"}, // no markers of its own: the name locale's
    {1033, 1033, kFriday, "d dd ddd dddd ddddd|", "5 05 Fri Friday |"},
    {1033, 1033, kFriday, "M MM MMM MMMM MMMMM|", "3 03 Mar March |"},
    {1033, 1033, kFriday, "y yy yyy yyyy yyyyy|", "4 04  2004 |"},
    {1033, 1033, kFriday, "gg yyyy", " 2004"},
    {1033, 1033, kFriday, "H h HH hh m mm s ss", "14 2 14 02 5 05 9 09"},
    {1033, 1033, kFriday, "'It''s' h 'o''clock'", "It's 2 o'clock"},
    {1033, 1033, kFriday, "'unterminated d", "unterminated d"},
};

class Pictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(Pictures, ExpandLikeThePlatform)
{
    const PictureCase& c = GetParam();
    CLocaleDateTime formatter(c.pictureLocale, c.nameLocale);
    EXPECT_EQ(formatter.FormatPicture(c.date, c.picture), c.expected) << c.picture;
}

INSTANTIATE_TEST_SUITE_P(Table, Pictures, ::testing::ValuesIn(kPictures));

TEST(LocaleDateTimeBuffer, CutsAndTerminates)
{
    CLocaleDateTime formatter(1031, 1031);
    char one[1] = {'x'};
    // Room for one byte holds just the terminator, which the result counts.
    EXPECT_EQ(formatter.Format(kFriday, "%L", one, 1), 1);
    EXPECT_EQ(one[0], '\0');
    char small[8];
    EXPECT_EQ(formatter.Format(kFriday, "%L", small, sizeof small), 8);
    EXPECT_STREQ(small, "Freitag");
    char umlaut[15]; // room for 14 bytes, which would end inside the two bytes of the ä
    // "Freitag, 5. M" is 13 bytes, and the ä would take bytes 14 and 15. The cut therefore moves
    // back to the start of that character, and the result is 13 plus the terminator.
    EXPECT_EQ(formatter.Format(kFriday, "%L", umlaut, sizeof umlaut), 14);
    EXPECT_STREQ(umlaut, "Freitag, 5. M");
    EXPECT_EQ(formatter.Format(kFriday, "%L", nullptr, 10), 0);
}

TEST(LocaleDateTimeNames, DaysFromSundayMonthsFromJanuary)
{
    CLocaleDateTime formatter(1033, 1031);
    char name[32];
    // Names come from the second locale, German here, and the first plays no part. The result is 7
    // bytes plus the terminator.
    EXPECT_EQ(formatter.GetDayName(CLocaleDateTime::DAY_SUNDAY, name, sizeof name), 8);
    EXPECT_STREQ(name, "Sonntag");
    formatter.GetDayName(CLocaleDateTime::DAY_MONDAY, name, sizeof name);
    EXPECT_STREQ(name, "Montag");
    formatter.GetDayAbbrevName(CLocaleDateTime::DAY_SATURDAY, name, sizeof name);
    EXPECT_STREQ(name, "Sa");
    formatter.GetMonthName(CLocaleDateTime::MONTH_MARCH, name, sizeof name);
    EXPECT_STREQ(name, "März");
    // "Dez" does not fit into 3 bytes with its terminator, so two letters remain.
    EXPECT_EQ(formatter.GetMonthAbbrevName(CLocaleDateTime::MONTH_DECEMBER, name, 3), 3);
    EXPECT_STREQ(name, "De");
    // A value outside the week gives an empty string, whose terminator makes the result 1.
    EXPECT_EQ(formatter.GetDayName(static_cast<CLocaleDateTime::E_DAY>(8), name, sizeof name), 1);
    EXPECT_STREQ(name, "");
}

TEST(LocaleDateTimeRefresh, NewLocalesEmptyTheCache)
{
    CLocaleDateTime formatter(1031, 1031);
    // Formatting first fills the cache with German texts, so a refresh that kept them would show
    // below.
    EXPECT_EQ(formatter.Format(kFriday, "%D %l"), "Freitag 05.03.2004");
    formatter.RefreshLocaleSettings(1036, 1036);
    EXPECT_EQ(formatter.Format(kFriday, "%D %l"), "vendredi 05/03/2004");
    // Just the name locale changes here, and the picture stays French.
    formatter.RefreshLocaleSettings(1036, 1033);
    EXPECT_EQ(formatter.Format(kFriday, "%D %l"), "Friday 05/03/2004");

    CLocaleDateTime copy(formatter);
    EXPECT_EQ(copy.PictureLocale(), 1036u);
    EXPECT_EQ(copy.NameLocale(), 1033u);
    CLocaleDateTime assigned(1041, 1041);
    // The target starts out Japanese, so a French date with an English name proves that both
    // locales were taken over.
    assigned = formatter;
    EXPECT_EQ(assigned.Format(kFriday, "%D %l"), "Friday 05/03/2004");
}

} // namespace
