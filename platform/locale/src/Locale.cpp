// Locale items by number, the environment's locale and text comparison.
#include "platform/locale/Locale.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "platform/text/CaseFold.h"
#include "platform/text/Collation.h"

namespace platform::locale {
namespace {

std::string Number(std::uint32_t value)
{
    char text[16];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
}

struct PosixLanguage {
    std::string_view language;
    std::string_view territory; // empty: any territory
    LCID lcid;
};

// First match wins, so the territory-specific rows come before the general ones.
constexpr PosixLanguage kPosixLanguages[] = {
    {"en", "GB", 2057}, {"en", "", 1033}, {"de", "", 1031}, {"fr", "", 1036}, {"it", "", 1040},
    {"ja", "", 1041},   {"nl", "", 1043}, {"pl", "", 1045}, {"sv", "", 1053}, {"es", "", 3082},
};

} // namespace

namespace {

// The OEM (console) code page that goes with the locale's ANSI page: US
// English keeps 437, the other Western European locales 850.
std::uint32_t OemCodePage(const LocaleData& d)
{
    switch (d.codePage) {
    case 1252: return d.lcid == 1033 ? 437 : 850;
    case 1250: return 852;
    case 1251: return 866;
    default: return d.codePage; // the East Asian pages are their own OEM pages
    }
}

} // namespace

std::string GetLocaleInfo(LCID lcid, LocaleItem item)
{
    const LocaleData* d = FindLocale(lcid);
    if (!d) return {};
    const int n = static_cast<int>(item);
    if (n >= static_cast<int>(LocaleItem::DayName1) && n < static_cast<int>(LocaleItem::AbbrevDayName1))
        return std::string(d->dayNames[n - static_cast<int>(LocaleItem::DayName1)]);
    if (n >= static_cast<int>(LocaleItem::AbbrevDayName1) && n < static_cast<int>(LocaleItem::MonthName1))
        return std::string(d->abbrevDayNames[n - static_cast<int>(LocaleItem::AbbrevDayName1)]);
    if (n >= static_cast<int>(LocaleItem::MonthName1) && n < static_cast<int>(LocaleItem::AbbrevMonthName1))
        return std::string(d->monthNames[n - static_cast<int>(LocaleItem::MonthName1)]);
    if (n >= static_cast<int>(LocaleItem::AbbrevMonthName1) && n < static_cast<int>(LocaleItem::ShortDate))
        return std::string(d->abbrevMonthNames[n - static_cast<int>(LocaleItem::AbbrevMonthName1)]);
    switch (item) {
    case LocaleItem::ShortDate: return std::string(d->shortDate);
    case LocaleItem::LongDate: return std::string(d->longDate);
    case LocaleItem::TimeFormat: return std::string(d->timeFormat);
    case LocaleItem::AMDesignator: return std::string(d->amText);
    case LocaleItem::PMDesignator: return std::string(d->pmText);
    case LocaleItem::DateSeparator: return std::string(d->dateSeparator);
    case LocaleItem::TimeSeparator: return std::string(d->timeSeparator);
    case LocaleItem::DateOrder: return Number(static_cast<std::uint32_t>(d->dateOrder));
    case LocaleItem::Clock24: return d->clock24 ? "1" : "0";
    case LocaleItem::AnsiCodePage: return Number(d->codePage);
    case LocaleItem::DecimalSeparator: return std::string(d->decimalSeparator);
    case LocaleItem::ThousandSeparator: return std::string(d->thousandSeparator);
    case LocaleItem::LanguageCode: return std::string(d->languageCode);
    case LocaleItem::ListSeparator: return std::string(d->listSeparator);
    case LocaleItem::OemCodePage: return Number(OemCodePage(*d));
    default: return {};
    }
}

LCID LocaleFromPosixName(std::string_view name)
{
    // language[_territory][.codeset][@modifier]
    name = name.substr(0, name.find_first_of(".@"));
    const auto sep = name.find_first_of("_-");
    const std::string_view language = name.substr(0, sep);
    const std::string_view territory = sep == std::string_view::npos ? std::string_view{} : name.substr(sep + 1);
    for (const auto& row : kPosixLanguages) {
        if (EqualNoCase(row.language, language) && (row.territory.empty() || EqualNoCase(row.territory, territory)))
            return row.lcid;
    }
    return 1033;
}

LCID UserDefaultLocale()
{
    for (const char* variable : {"LC_ALL", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return LocaleFromPosixName(value);
    }
    return 1033;
}

namespace {

unsigned FoldFlags(unsigned compareFlags)
{
    unsigned fold = 0;
    if (compareFlags & CompareIgnoreCase) fold |= text::FoldCase;
    if (compareFlags & CompareIgnoreWidth) fold |= text::FoldWidth;
    return fold;
}

} // namespace

int CompareText(std::string_view a, std::string_view b, unsigned flags)
{
    return text::CompareFolded(a, b, FoldFlags(flags));
}

int CompareText(LCID lcid, std::string_view a, std::string_view b, unsigned flags)
{
    // The collation rules of the locale's tag ("sv-SE" names ICU's "sv_SE").
    std::string rules;
    if (const LocaleData* d = FindLocale(lcid)) rules = d->tag;
    std::replace(rules.begin(), rules.end(), '-', '_');
    return text::CollateInLocale(rules, a, b, FoldFlags(flags));
}

} // namespace platform::locale
