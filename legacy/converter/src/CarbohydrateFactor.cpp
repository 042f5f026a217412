/*
 * Reads the field digit by digit, so a sign or decimal point is refused while leading zeros pass:
 * "007" gives 7.
 */
#include "CarbohydrateFactor.h"

#include "TextHelpers.h"

namespace VelKjfConv {

std::optional<int> FactorFromText(std::string_view text) {
    text = TrimBlanks(text);
    // The field's picture has eleven digit positions.
    if (text.empty() || text.size() > 11) return std::nullopt;
    // Eleven digits fit a long long, so nothing overflows before the range check.
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < kFactorLow || value > kFactorHigh) return std::nullopt;
    return static_cast<int>(value);
}

} // namespace VelKjfConv
