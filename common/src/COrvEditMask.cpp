/*
 * Builds edit masks, which repeat one mask character, either to a given length or wide enough for
 * a given maximum. The second form works out a length and passes it to the first, which applies
 * the upper limit.
 */
#include "VelUtilities/COrvEditMask.h"

#include "platform/locale/Locale.h"
#include "platform/sys/Utf.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

char MaskChar(COrvEditMask::E_CHAR_SET set)
{
    switch (set) {
    case COrvEditMask::CHARSET_X: return 'X';
    case COrvEditMask::CHARSET_D: return 'D';
    case COrvEditMask::CHARSET_HASH: return '#';
    }
    // An unknown set gives the zero character, which CreateEditMask answers with an empty mask.
    return '\0';
}

} // namespace

std::string COrvEditMask::CreateEditMask(int length, E_CHAR_SET set)
{
    const char c = MaskChar(set);
    if (length <= 0 || c == '\0') return {};
    return std::string(static_cast<std::size_t>(std::min(length, kMaxLength)), c);
}

std::string COrvEditMask::CreateEditMask(double maximum, short precision, E_CHAR_SET set)
{
    if (!std::isfinite(maximum)) return {};
    // Written with the C library's fixed notation, never the process locale.
    char digits[400];
    // The largest double has 309 digits before the point, so the buffer is large enough.
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, std::floor(maximum) + 0.0, // no "-0"
                                         std::chars_format::fixed, 0);
    if (ec != std::errc{}) return {};
    int length = static_cast<int>(end - digits);
    // A maximum of 999.5 with precision 2 and a one-character separator needs 3 + 2 + 1 = 6
    // places.
    if (precision > 0) {
        length += precision;
        length += static_cast<int>(platform::sys::Utf8Length(platform::locale::GetLocaleInfo(
            platform::locale::LOCALE_USER_DEFAULT, platform::locale::LocaleItem::DecimalSeparator)));
    }
    return CreateEditMask(length, set);
}
