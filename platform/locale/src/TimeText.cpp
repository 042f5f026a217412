#include "platform/locale/TimeText.h"

#include "platform/locale/Locale.h"

#include <cctype>
#include <string>
#include <vector>

namespace platform::locale {

namespace {

std::string Trim(std::string_view text)
{
    std::size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    return std::string(text.substr(first, last - first));
}

bool EndsWithNoCase(const std::string& text, std::string_view tail)
{
    return !tail.empty() && text.size() >= tail.size() &&
           EqualNoCase(std::string_view(text).substr(text.size() - tail.size()), tail);
}

// Splits "h<sep>m[<sep>s]" into its numbers; nothing for other text.
std::optional<std::vector<int>> Numbers(const std::string& text, const std::string& separator)
{
    std::vector<int> numbers;
    std::size_t at = 0;
    while (true) {
        std::size_t end = at;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        if (end == at || end - at > 2) return std::nullopt;
        numbers.push_back(std::stoi(text.substr(at, end - at)));
        if (end == text.size()) break;
        if (text.compare(end, separator.size(), separator) != 0) return std::nullopt;
        at = end + separator.size();
    }
    if (numbers.size() < 2 || numbers.size() > 3) return std::nullopt;
    return numbers;
}

std::optional<double> Parse(std::string_view input, LCID lcid, std::string separator);

} // namespace

std::optional<double> ParseTimeOfDay(std::string_view text, LCID lcid)
{
    return Parse(text, lcid, GetLocaleInfo(lcid, LocaleItem::TimeSeparator));
}

namespace {

std::optional<double> Parse(std::string_view input, LCID lcid, std::string separator)
{
    std::string text = Trim(input);
    const std::string am = GetLocaleInfo(lcid, LocaleItem::AMDesignator);
    const std::string pm = GetLocaleInfo(lcid, LocaleItem::PMDesignator);
    int designator = 0; // 1 AM, 2 PM
    if (EndsWithNoCase(text, am)) {
        designator = 1;
        text = Trim(text.substr(0, text.size() - am.size()));
    } else if (EndsWithNoCase(text, pm)) {
        designator = 2;
        text = Trim(text.substr(0, text.size() - pm.size()));
    }
    if (separator.empty()) separator = ":";
    const auto numbers = Numbers(text, separator);
    if (!numbers) return std::nullopt;
    int hours = (*numbers)[0];
    const int minutes = (*numbers)[1];
    const int seconds = numbers->size() == 3 ? (*numbers)[2] : 0;
    if (minutes > 59 || seconds > 59) return std::nullopt;
    if (designator != 0) {
        if (hours < 1 || hours > 12) return std::nullopt;
        hours %= 12;
        if (designator == 2) hours += 12;
    } else if (hours > 23) {
        return std::nullopt;
    }
    return (hours * 3600 + minutes * 60 + seconds) / 86400.0;
}

} // namespace

namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The first 'm' of the picture stands before its first 'h', in either case.
bool MinutesFirst(std::string picture)
{
    for (char& c : picture) c = char(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t minute = picture.find('m');
    const std::size_t hour = picture.find('h');
    return minute != std::string::npos && hour != std::string::npos && minute < hour;
}

// "mm<sep>h" as "h<sep>mm": the field from the first digit up to the first
// separator and the digits among the two characters after it change places.
std::string HoursFirst(const std::string& text, const std::string& separator)
{
    const std::size_t at = text.find(separator);
    if (at == std::string::npos) return text;
    std::size_t first = 0;
    while (first < at && !IsDigit(text[first])) ++first;
    if (first == at) return text; // no digit before the separator
    const std::size_t after = at + separator.size();
    std::size_t length = 0;
    for (std::size_t i = after; i < after + 2 && i < text.size(); ++i)
        if (IsDigit(text[i])) ++length;
    return text.substr(0, first) + text.substr(after, length) + separator + text.substr(first, at - first) +
           text.substr(after + length);
}

// Three or four digits typed without a separator, as the date and time
// fields take them: the hours and the two minute digits in the picture's
// order ("0600", "630"; "3006" where the minutes come first), given back as
// "h<sep>mm" so the usual reading checks them. A designator after the digits
// stays. Nothing for other text.
std::optional<std::string> DigitsAsHoursMinutes(const std::string& input, const std::string& separator, bool minutesFirst)
{
    const std::string text = Trim(input);
    std::size_t digits = 0;
    while (digits < text.size() && IsDigit(text[digits])) ++digits;
    if (digits < 3 || digits > 4) return std::nullopt;
    for (std::size_t i = digits; i < text.size(); ++i)
        if (IsDigit(text[i]) || text.compare(i, separator.size(), separator) == 0 || text[i] == ':')
            return std::nullopt;
    const std::size_t hourDigits = digits - 2;
    const std::string hours = minutesFirst ? text.substr(2, hourDigits) : text.substr(0, hourDigits);
    const std::string minutes = minutesFirst ? text.substr(0, 2) : text.substr(hourDigits, 2);
    return hours + separator + minutes + text.substr(digits);
}

} // namespace

std::optional<double> ReadTypedTime(std::string_view input, const TypedTimeConventions& conventions)
{
    const std::string separator = conventions.appSeparator.empty() ? std::string(":") : conventions.appSeparator;
    const bool minutesFirst = MinutesFirst(conventions.userTimePicture);
    std::string text(input);
    if (auto digits = DigitsAsHoursMinutes(text, separator, minutesFirst))
        text = *digits;
    else if (minutesFirst)
        text = HoursFirst(text, separator);
    if (auto time = ParseTimeOfDay(text, conventions.userLocale)) return time;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, at + 1))
        text.replace(at, separator.size(), ":");
    return Parse(text, conventions.userLocale, ":");
}

std::optional<double> ReadTypedTime(std::string_view input, LCID appLocale)
{
    const LCID user = UserDefaultLocale();
    return ReadTypedTime(input, {user, GetLocaleInfo(user, LocaleItem::TimeFormat),
                                 GetLocaleInfo(appLocale, LocaleItem::TimeSeparator)});
}

} // namespace platform::locale
