#pragma once
// Small numeric helpers of the converter.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace VelKjfConv {

// Rounds half up to `decimals` places (for positive values), through the
// decimal text of the value as the older program did, so that 2.675 with two
// decimals gives 2.68 and not the binary neighbour 2.67.
double RoundTo(double value, int decimals);

// 10 to the power n for n >= 0; 1 for n <= 0.
std::int64_t PowerOfTen(int n);

// The progress step for a pass over `items` items: 10^(n-2), n the smallest
// whole number with 10^n >= items, at least 1 (12,345 items step by 1000).
std::int64_t ProgressStep(std::int64_t items);

// A number of the older program's tables and text files: blank, a number,
// or a value that is no number (a text that does not read as one, NaN, an
// infinity). A text beyond a double ("1e400") is a number of infinite value,
// which no exchange-file field holds.
struct SourceNumber {
    enum Kind { Blank, Number, NoNumber } kind = Blank;
    double value = 0;
};

// A decimal text with "." as separator, trimmed of blanks; an empty text is blank.
SourceNumber NumberInText(std::string_view text);

// The value as the exchange file's 4-byte float; nullopt for a value that
// is not finite or lies beyond the float's range (1e39), which would reach
// the file as infinity, or below its normal range (1e-40), which would lose
// its digits or reach the file as 0.
std::optional<float> StorableFloat(double value);

// A number of the source as a 4-byte float. Blank gives nullopt and leaves
// `why` empty; a value that is no number or does not fit gives nullopt and
// says why with `what` and the value as the source shows it ("the blood
// glucose 1e39 does not fit a 4-byte float").
std::optional<float> StorableNumber(const SourceNumber& number, const std::string& what, const std::string& shown,
                                    std::string& why);

} // namespace VelKjfConv
