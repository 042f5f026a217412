#include "data/common/FieldValidators.h"

#include <cmath>

#include "platform/sys/Utf.h"

namespace validation {

namespace {

// OLE dates count whole days down before 1899-12-30 but their time of day up;
// this gives a value that grows with time on both sides.
double timeline(DATE d)
{
    const double whole = std::trunc(d);
    return whole + std::fabs(d - whole);
}

constexpr DATE kMaxDate = 2958465.99999;  // 9999-12-31 23:59:59
constexpr DATE kMinValidDate = -657434.0; // 0100-01-01

} // namespace

DATE MinimumDate()
{
    static const DATE minimum = [] {
        SYSTEMTIME t{};
        t.wYear = 1800;
        t.wMonth = 1;
        t.wDay = 1;
        DATE d = 0;
        SystemTimeToVariantTime(&t, &d);
        return d;
    }();
    return minimum;
}

Code CheckDateTime(DATE value, bool applicable, bool hasDate)
{
    if (!applicable) return kValid;
    if (!std::isfinite(value) || value < kMinValidDate || value > kMaxDate) return kInvalidDateTime;
    if (hasDate && timeline(value) < timeline(MinimumDate())) return kInvalidDate;
    return kValid;
}

Code CheckNumber(double value, bool applicable, double minValue, double maxValue, double defaultValue)
{
    if (!applicable || value == defaultValue) return kValid;
    // Not a number compares false with every limit: without this it would pass.
    if (std::isnan(value)) return kInvalidValue;
    if (value < minValue) return kBelowLimit;
    if (value > maxValue) return kAboveLimit;
    return kValid;
}

Code CheckText(std::size_t characters, bool applicable, bool required, std::uint16_t maxLen)
{
    if (!applicable) return kValid;
    if (characters == 0) return required ? kRequiredDataMissing : kValid;
    return characters > maxLen ? kTextExceedsMaxLen : kValid;
}

std::size_t CharacterCount(std::string_view utf8) { return platform::sys::Utf8Length(utf8); }

std::size_t CharacterCount(BSTR text)
{
    std::size_t n = 0;
    for (char16_t c : platform::com::BstrView(text))
        if (c < 0xDC00 || c > 0xDFFF) ++n; // a surrogate pair is one character
    return n;
}

bool IsValidEvent(std::int32_t event)
{
    return (event >= 0 && event <= 6) || (event >= 8 && event <= 15) || (event >= 17 && event <= 44) ||
           (event >= -33 && event <= -1);
}

void CheckTargetLevels(double high, double low, double hypo, Code& highResult, Code& lowResult)
{
    highResult = high <= low ? kHighTargetBelowLow : kValid;
    lowResult = highResult == kValid && low <= hypo ? kLowTargetBelowHypo : kValid;
}

} // namespace validation
