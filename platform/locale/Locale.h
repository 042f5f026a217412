#pragma once
// Locale services of the platform: the locale items of LocaleData by the
// platform's item numbers, the user's default locale, the language code of
// satellite bundles, and text comparison without regard to case.
#include "platform/locale/LocaleData.h"

#include <string>
#include <string_view>

namespace platform::locale {

// Locale items as the platform's information call names them.
enum class LocaleItem : int {
    DayName1 = 0,          // .. DayName7: Monday .. Sunday
    AbbrevDayName1 = 7,    // .. AbbrevDayName7
    MonthName1 = 14,       // .. MonthName12
    AbbrevMonthName1 = 26, // .. AbbrevMonthName12
    ShortDate = 38,
    LongDate,
    TimeFormat,
    AMDesignator,
    PMDesignator,
    DateSeparator,
    TimeSeparator,
    DateOrder,    // "0" month-day-year, "1" day-month-year, "2" year-month-day
    Clock24,      // "0" 12-hour clock, "1" 24-hour clock
    AnsiCodePage, // "1252"
    DecimalSeparator,
    ThousandSeparator,
    LanguageCode, // "DEU"
    ListSeparator,
    OemCodePage, // "437" for 1033, "850" for the Western European locales
};

// Item numbers for the n-th name (1-based), for loops over days and months.
constexpr LocaleItem DayNameItem(int n)
{
    return static_cast<LocaleItem>(static_cast<int>(LocaleItem::DayName1) + n - 1);
}
constexpr LocaleItem AbbrevDayNameItem(int n)
{
    return static_cast<LocaleItem>(static_cast<int>(LocaleItem::AbbrevDayName1) + n - 1);
}
constexpr LocaleItem MonthNameItem(int n)
{
    return static_cast<LocaleItem>(static_cast<int>(LocaleItem::MonthName1) + n - 1);
}
constexpr LocaleItem AbbrevMonthNameItem(int n)
{
    return static_cast<LocaleItem>(static_cast<int>(LocaleItem::AbbrevMonthName1) + n - 1);
}

// The item's text (UTF-8) for `lcid`; empty for an unknown locale or item.
std::string GetLocaleInfo(LCID lcid, LocaleItem item);

// The locale of the environment (LC_ALL, then LANG; "de_DE.UTF-8" gives 1031);
// 1033 when neither names a language of the table.
LCID UserDefaultLocale();
// The locale for a POSIX locale name such as "fr_FR.UTF-8", "en_GB" or "C".
LCID LocaleFromPosixName(std::string_view name);

// Three-letter language code of satellite bundles and help files:
// 1031 DEU, 1036 FRA, 1040 ITA, 1041 JPN, 1043 NLD, 1045 PLK, 1053 SVE,
// 2057 ENG, 3082 ESN, any other value ENU.
const char* LanguageCode(LCID lcid);

enum CompareFlags : unsigned {
    CompareIgnoreCase = 0x1,
    CompareIgnoreWidth = 0x2, // full-width and half-width forms compare equal
};
// Compares two UTF-8 texts by their folded code points, the same in every
// locale: negative, zero or positive.
int CompareText(std::string_view a, std::string_view b, unsigned flags = CompareIgnoreCase);
// Compares two UTF-8 texts in the sort order of `lcid`'s language (the
// user's default for LOCALE_USER_DEFAULT and LOCALE_SYSTEM_DEFAULT; a locale
// the table does not hold sorts by the common Unicode rules), ignoring what
// the flags say: negative, zero or positive. For texts shown in sorted lists.
int CompareText(LCID lcid, std::string_view a, std::string_view b, unsigned flags = CompareIgnoreCase);
inline bool EqualNoCase(std::string_view a, std::string_view b) { return CompareText(a, b) == 0; }

} // namespace platform::locale
