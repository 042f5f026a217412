#include "platform/locale/Locale.h"
#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace platform::locale {
namespace {

struct ItemCase {
    LCID lcid;
    LocaleItem item;
    const char* expected;
};

const ItemCase kItems[] = {
    {1031, LocaleItem::DayName1, "Montag"},    {1031, DayNameItem(7), "Sonntag"},
    {1031, AbbrevDayNameItem(3), "Mi"},        {1036, MonthNameItem(2), "février"},
    {1036, AbbrevMonthNameItem(12), "déc."},   {1041, AbbrevMonthNameItem(12), "12"},
    {1041, LocaleItem::AMDesignator, "午前"},  {1041, LocaleItem::PMDesignator, "午後"},
    {1041, LocaleItem::AnsiCodePage, "932"},   {1045, LocaleItem::AnsiCodePage, "1250"},
    {1033, LocaleItem::ShortDate, "M/d/yyyy"}, {1033, LocaleItem::TimeFormat, "h:mm:ss tt"},
    {1033, LocaleItem::DateOrder, "0"},        {1033, LocaleItem::Clock24, "0"},
    {1053, LocaleItem::DateOrder, "2"},        {2057, LocaleItem::TimeFormat, "HH:mm:ss"},
    {2057, LocaleItem::Clock24, "1"},          {3082, LocaleItem::LongDate, "dddd, dd' de 'MMMM' de 'yyyy"},
    {1036, LocaleItem::DecimalSeparator, ","}, {1036, LocaleItem::ThousandSeparator, "\u00A0"},
    {1043, LocaleItem::DateSeparator, "-"},    {1040, LocaleItem::TimeSeparator, "."},
    {1031, LocaleItem::AMDesignator, ""},      {1043, LocaleItem::LanguageCode, "NLD"},
    {1033, LocaleItem::ListSeparator, ","},    {1031, LocaleItem::ListSeparator, ";"},
    {1041, LocaleItem::ListSeparator, ","},    {1036, LocaleItem::ListSeparator, ";"},
    {1033, LocaleItem::OemCodePage, "437"},    {1031, LocaleItem::OemCodePage, "850"},
    {2057, LocaleItem::OemCodePage, "850"},    {1053, LocaleItem::OemCodePage, "850"},
    {1045, LocaleItem::OemCodePage, "852"},    {1041, LocaleItem::OemCodePage, "932"},
    {1049, LocaleItem::DayName1, ""}, // a locale the table does not hold
    {1033, static_cast<LocaleItem>(999), ""},
};

class LocaleItems : public ::testing::TestWithParam<ItemCase> {};

TEST_P(LocaleItems, ReadFromTheTable)
{
    const ItemCase& c = GetParam();
    EXPECT_EQ(GetLocaleInfo(c.lcid, c.item), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, LocaleItems, ::testing::ValuesIn(kItems));

TEST(LocaleTable, EveryKnownLocaleHasEveryNameAndPicture)
{
    for (LCID lcid : KnownLocales()) {
        SCOPED_TRACE(lcid);
        for (int n = 1; n <= 7; ++n) {
            EXPECT_FALSE(GetLocaleInfo(lcid, DayNameItem(n)).empty());
            EXPECT_FALSE(GetLocaleInfo(lcid, AbbrevDayNameItem(n)).empty());
        }
        for (int n = 1; n <= 12; ++n) {
            EXPECT_FALSE(GetLocaleInfo(lcid, MonthNameItem(n)).empty());
            EXPECT_FALSE(GetLocaleInfo(lcid, AbbrevMonthNameItem(n)).empty());
        }
        for (LocaleItem item : {LocaleItem::ShortDate, LocaleItem::LongDate, LocaleItem::TimeFormat,
                                LocaleItem::DecimalSeparator, LocaleItem::ThousandSeparator})
            EXPECT_FALSE(GetLocaleInfo(lcid, item).empty());
        // A 12-hour clock is useless without its markers.
        if (GetLocaleInfo(lcid, LocaleItem::Clock24) == "0") {
            EXPECT_FALSE(GetLocaleInfo(lcid, LocaleItem::AMDesignator).empty());
        }
    }
}

struct CodeCase {
    LCID lcid;
    const char* code;
};

const CodeCase kCodes[] = {
    {1031, "DEU"},
    {1036, "FRA"},
    {1040, "ITA"},
    {1041, "JPN"},
    {1043, "NLD"},
    {1045, "PLK"},
    {1053, "SVE"},
    {2057, "ENG"},
    {3082, "ESN"},
    {1033, "ENU"},
    {0, "ENU"},
    {1049, "ENU"},
    {LOCALE_USER_DEFAULT, "ENU"},
    {0xFFFFFFFFu, "ENU"},
};

class LanguageCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(LanguageCodes, FollowTheTableAndDefaultToEnu) { EXPECT_STREQ(LanguageCode(GetParam().lcid), GetParam().code); }

INSTANTIATE_TEST_SUITE_P(Table, LanguageCodes, ::testing::ValuesIn(kCodes));

struct PosixCase {
    const char* name;
    LCID lcid;
};

const PosixCase kPosixNames[] = {
    {"de_DE.UTF-8", 1031},
    {"de_AT", 1031},
    {"en_GB.UTF-8", 2057},
    {"en_US.UTF-8", 1033},
    {"en", 1033},
    {"fr_FR", 1036},
    {"it_IT.UTF-8", 1040},
    {"ja_JP.eucJP", 1041},
    {"nl_NL", 1043},
    {"pl_PL.UTF-8", 1045},
    {"sv_SE@euro", 1053},
    {"es_ES.UTF-8", 3082},
    {"C", 1033},
    {"POSIX", 1033},
    {"C.UTF-8", 1033},
    {"pt_BR.UTF-8", 1033},
    {"", 1033},
};

class PosixNames : public ::testing::TestWithParam<PosixCase> {};

TEST_P(PosixNames, MapToTheLocaleOfTheirLanguage) { EXPECT_EQ(LocaleFromPosixName(GetParam().name), GetParam().lcid); }

INSTANTIATE_TEST_SUITE_P(Table, PosixNames, ::testing::ValuesIn(kPosixNames));

using beacon::testing::ScopedEnv;

TEST(UserDefaultLocale, LcAllWinsOverLang)
{
    ScopedEnv all("LC_ALL", "fr_FR.UTF-8");
    ScopedEnv lang("LANG", "de_DE.UTF-8");
    EXPECT_EQ(UserDefaultLocale(), 1036u);
    EXPECT_EQ(FindLocale(LOCALE_USER_DEFAULT)->lcid, 1036u);
}

TEST(UserDefaultLocale, LangWhenLcAllIsUnset)
{
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv lang("LANG", "sv_SE.UTF-8");
    EXPECT_EQ(UserDefaultLocale(), 1053u);
}

TEST(UserDefaultLocale, UsEnglishWithoutEnvironment)
{
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv lang("LANG", nullptr);
    EXPECT_EQ(UserDefaultLocale(), 1033u);
}

struct CompareCase {
    const char* a;
    const char* b;
    unsigned flags;
    int sign;
};

const CompareCase kCompares[] = {
    {"Montag", "MONTAG", CompareIgnoreCase, 0},
    {"März", "MÄRZ", CompareIgnoreCase, 0},
    {"Straße", "STRASSE", CompareIgnoreCase, 0}, // full case folding
    {"Mär", "Mar", CompareIgnoreCase, 1},
    {"abc", "abd", CompareIgnoreCase, -1},
    {"B", "a", CompareIgnoreCase, 1},
    {"Montag", "MONTAG", 0, 1},
    {"ＡＢＣ", "abc", CompareIgnoreCase, 1},
    {"ＡＢＣ", "abc", CompareIgnoreCase | CompareIgnoreWidth, 0},
    {"ｶﾀｶﾅ", "カタカナ", CompareIgnoreWidth, 0},
};

class Comparisons : public ::testing::TestWithParam<CompareCase> {};

TEST_P(Comparisons, IgnoreWhatTheFlagsSay)
{
    const CompareCase& c = GetParam();
    const int r = CompareText(c.a, c.b, c.flags);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
}

INSTANTIATE_TEST_SUITE_P(Table, Comparisons, ::testing::ValuesIn(kCompares));

struct LocaleCompareCase {
    LCID lcid;
    const char* a;
    const char* b;
    unsigned flags;
    int sign;
};

const LocaleCompareCase kLocaleCompares[] = {
    // A letter with an accent sorts with its base letter, except where the
    // language has a letter of its own: Swedish puts Ö after Z.
    {1031, "\xC3\x96zil", "Zimmer", CompareIgnoreCase, -1},
    {1033, "\xC3\x96zil", "Zimmer", CompareIgnoreCase, -1},
    {1053, "\xC3\x96zil", "Zimmer", CompareIgnoreCase, 1},
    {1053, "\xC3\x96zil", "zimmer", CompareIgnoreCase | CompareIgnoreWidth, 1},
    // A locale the table does not hold sorts by the common rules.
    {1049, "\xC3\x96zil", "Zimmer", CompareIgnoreCase, -1},
    {1031, "M\xC3\xBCller", "MULLER", CompareIgnoreCase, 1},
    {1031, "M\xC3\x9CLLER", "m\xC3\xBCller", CompareIgnoreCase, 0},
    // Case counts only when not ignored, and then lower case comes first.
    {1033, "a", "B", 0, -1},
    {1033, "a", "A", 0, -1},
    {1033, "Montag", "MONTAG", CompareIgnoreCase, 0},
    {1041, "\xEF\xBC\xA1\xEF\xBC\xA2", "ab", CompareIgnoreCase | CompareIgnoreWidth, 0},
    {1033, "\xEF\xBC\xA1\xEF\xBC\xA2", "ab", CompareIgnoreCase, 1},
    {1033, "", "a", CompareIgnoreCase, -1},
};

class LocaleComparisons : public ::testing::TestWithParam<LocaleCompareCase> {};

TEST_P(LocaleComparisons, FollowTheLanguagesOrder)
{
    const LocaleCompareCase& c = GetParam();
    const int r = CompareText(c.lcid, c.a, c.b, c.flags);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.lcid << ": " << c.a << " vs " << c.b;
}

INSTANTIATE_TEST_SUITE_P(Table, LocaleComparisons, ::testing::ValuesIn(kLocaleCompares));

} // namespace
} // namespace platform::locale
