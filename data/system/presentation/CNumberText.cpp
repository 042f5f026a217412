#include "presentation/CNumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "VelUtilities/DecimalRounding.h"
#include "platform/sys/Utf.h"

namespace OrviaData {

namespace {

// strtod as the C locale reads numbers, whatever locale the process runs in.
double ParseCNumber(const std::string& text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text.c_str(), nullptr, cLocale);
}

} // namespace

HRESULT CNumberText::Format(double value, int decimals, std::string_view separator, std::string& text)
{
    if (decimals < 0 || !std::isfinite(value)) return VELORVIADATALib::E_ODT_INVALID_ARG;
    std::string whole;
    std::string fraction;
    if (!decimal_rounding::Round(std::fabs(value), decimals, whole, fraction)) return VELORVIADATALib::E_ODT_INVALID_ARG;
    if (decimals > 0) whole.append(separator).append(fraction);
    text = std::move(whole);
    return S_OK;
}

HRESULT CNumberText::Parse(std::string_view text, std::string_view separator, double& value)
{
    if (platform::sys::Utf8Length(text) > c_maxTextChars) return VELORVIADATALib::E_ODT_INVALID_ARG;
    std::string normal(text);
    const std::string_view sep = platform::sys::Utf8Prefix(separator, 1);
    if (!sep.empty()) {
        const auto at = normal.find(sep);
        if (at != std::string::npos) normal.replace(at, sep.size(), 1, '.');
    }
    // "nan", "inf" and numbers too large for a double would pass every range
    // check of a value field; they are refused instead.
    const double parsed = ParseCNumber(normal);
    if (!std::isfinite(parsed)) return VELORVIADATALib::E_ODT_INVALID_ARG;
    value = parsed;
    return S_OK;
}

} // namespace OrviaData
