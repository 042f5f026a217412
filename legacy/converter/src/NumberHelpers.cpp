#include "NumberHelpers.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "TextHelpers.h"

namespace VelKjfConv {

double RoundTo(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    double half = 0.5 / static_cast<double>(PowerOfTen(decimals));
    // Format with more places than wanted, then cut the text after `decimals`.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals + 6, value + half);
    std::string text(buffer);
    std::size_t point = text.find('.');
    if (point != std::string::npos) text.resize(decimals == 0 ? point : point + 1 + static_cast<std::size_t>(decimals));
    return std::stod(text);
}

std::int64_t PowerOfTen(int n) {
    std::int64_t result = 1;
    for (int i = 0; i < n && i < 18; ++i) result *= 10;
    return result;
}

std::int64_t ProgressStep(std::int64_t items) {
    int n = 0;
    while (n < 18 && PowerOfTen(n) < items) ++n;
    return PowerOfTen(n - 2);
}

SourceNumber NumberInText(std::string_view text) {
    std::string_view trimmed = TrimBlanks(text);
    if (trimmed.empty()) return {};
    double number = 0;
    auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
    const bool whole = end == trimmed.data() + trimmed.size();
    // "nan" and "inf" read as doubles but are no numbers of the older program.
    if (whole && ec == std::errc() && std::isfinite(number)) return {SourceNumber::Number, number};
    // Too large or too small for a double ("1e400", "1e-400"): a number no field can hold.
    if (whole && ec == std::errc::result_out_of_range) return {SourceNumber::Number, HUGE_VAL};
    return {SourceNumber::NoNumber, 0};
}

std::optional<float> StorableFloat(double value) {
    // The comparison also refuses NaN; narrowing is defined only in range.
    if (!(std::fabs(value) <= static_cast<double>(FLT_MAX))) return std::nullopt;
    // A value below the float's normal range would lose its digits or become
    // 0 ("no reading"): refused like one beyond it ("1e-400").
    if (value != 0 && std::fabs(value) < static_cast<double>(FLT_MIN)) return std::nullopt;
    return static_cast<float>(value);
}

std::optional<float> StorableNumber(const SourceNumber& number, const std::string& what, const std::string& shown,
                                    std::string& why) {
    if (number.kind == SourceNumber::Blank) return std::nullopt;
    if (number.kind == SourceNumber::NoNumber) {
        why = "the " + what + " " + shown + " is no number";
        return std::nullopt;
    }
    std::optional<float> value = StorableFloat(number.value);
    if (!value) why = "the " + what + " " + shown + " does not fit a 4-byte float";
    return value;
}

} // namespace VelKjfConv
