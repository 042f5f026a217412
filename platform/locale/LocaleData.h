#pragma once
// The locale settings the system reads for display: names, date and time
// pictures, separators and the clock and date-order settings, kept as one
// record per Windows locale identifier.
#include <array>
#include <cstdint>
#include <string_view>

namespace platform::locale {

using LCID = std::uint32_t;

// The identifiers Windows reserves for "the user's default" and "the system's
// default"; both stand for the locale taken from the environment.
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

// Order of day, month and year in a short date.
enum class DateOrder : int { MonthDayYear = 0, DayMonthYear = 1, YearMonthDay = 2 };

struct LocaleData {
    LCID lcid;
    std::string_view tag;          // "de-DE"
    std::string_view languageCode; // three-letter code of satellite bundles and help files
    // Day names start with Monday, as the platform numbers them (1 Monday .. 7 Sunday).
    std::array<std::string_view, 7> dayNames;
    std::array<std::string_view, 7> abbrevDayNames;
    std::array<std::string_view, 12> monthNames;
    std::array<std::string_view, 12> abbrevMonthNames;
    std::string_view shortDate; // picture letters d M y g, quoted literals
    std::string_view longDate;
    std::string_view timeFormat; // picture letters h H m s t
    std::string_view amText;     // empty where the locale has no markers
    std::string_view pmText;
    std::string_view dateSeparator;
    std::string_view timeSeparator;
    DateOrder dateOrder;
    bool clock24;
    std::uint32_t codePage; // the "ANSI" code page of the locale
    std::string_view decimalSeparator;
    std::string_view thousandSeparator;
    std::string_view listSeparator; // between the items of a list written in a line
};

// The record for `lcid`, or nullptr for a locale this table does not know.
// LOCALE_USER_DEFAULT and LOCALE_SYSTEM_DEFAULT resolve to UserDefaultLocale().
const LocaleData* FindLocale(LCID lcid);

// Every locale the table holds, in identifier order.
std::array<LCID, 10> KnownLocales();

} // namespace platform::locale
