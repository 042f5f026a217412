#include "presentation/CNumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "platform/sys/Utf.h"

namespace OrviaData {

namespace {

// strtod as the C locale reads numbers, whatever locale the process runs in.
double ParseCNumber(const std::string& text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text.c_str(), nullptr, cLocale);
}

// The shortest decimal text that reads back as `magnitude`, in fixed
// notation, split at the point. Rounding this text rather than the binary
// value makes 2.5, 7.25 and 0.15 the halves a reader sees.
bool ShortestDigits(double magnitude, std::string& whole, std::string& fraction)
{
    // Fixed notation of a finite double needs at most 309 whole digits or
    // 324 decimal places.
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed);
    if (ec != std::errc()) return false;
    const std::string_view digits(buffer, static_cast<std::size_t>(end - buffer));
    const auto point = digits.find('.');
    whole.assign(digits.substr(0, point));
    fraction.assign(point == std::string_view::npos ? std::string_view() : digits.substr(point + 1));
    return true;
}

// Adds one to the last digit of `digits`; true when a one carries out of
// the first digit (all nines, or no digits at all).
bool AddOneCarries(std::string& digits)
{
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
        if (*digit != '9') {
            ++*digit;
            return false;
        }
        *digit = '0';
    }
    return true;
}

// Cuts `fraction` to `decimals` digits; a cut-off part of half or more
// (its first digit 5 or above) carries one into the kept digits.
void RoundHalfAwayFromZero(std::string& whole, std::string& fraction, std::size_t decimals)
{
    if (fraction.size() <= decimals) {
        fraction.append(decimals - fraction.size(), '0');
        return;
    }
    const bool up = fraction[decimals] >= '5';
    fraction.resize(decimals);
    if (!up) return;
    if (AddOneCarries(fraction) && AddOneCarries(whole)) whole.insert(whole.begin(), '1');
}

} // namespace

HRESULT CNumberText::Format(double value, int decimals, std::string_view separator, std::string& text)
{
    if (decimals < 0 || !std::isfinite(value)) return VELORVIADATALib::E_ODT_INVALID_ARG;
    std::string whole;
    std::string fraction;
    if (!ShortestDigits(std::fabs(value), whole, fraction)) return VELORVIADATALib::E_ODT_INVALID_ARG;
    RoundHalfAwayFromZero(whole, fraction, static_cast<std::size_t>(decimals));
    text = whole;
    if (decimals > 0) {
        text.append(separator);
        text.append(fraction);
    }
    return S_OK;
}

HRESULT CNumberText::Parse(std::string_view text, std::string_view separator, double& value)
{
    if (platform::sys::Utf8Length(text) > c_maxTextChars) return VELORVIADATALib::E_ODT_INVALID_ARG;
    std::string normal(text);
    const std::string_view sep = platform::sys::Utf8Prefix(separator, 1);
    if (!sep.empty()) {
        const auto at = normal.find(sep);
        if (at != std::string::npos) normal.replace(at, sep.size(), ".");
    }
    // "nan", "inf" and numbers too large for a double would pass every range
    // check of a value field; they are refused instead.
    const double parsed = ParseCNumber(normal);
    if (!std::isfinite(parsed)) return VELORVIADATALib::E_ODT_INVALID_ARG;
    value = parsed;
    return S_OK;
}

} // namespace OrviaData
