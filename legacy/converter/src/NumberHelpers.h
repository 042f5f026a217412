#pragma once
// Small numeric helpers of the converter.
#include <cstdint>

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

} // namespace VelKjfConv
