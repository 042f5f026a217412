#pragma once
// The grams of one carbohydrate unit, as the factor dialog takes it: a whole
// number from 1 to 20.
#include <optional>
#include <string_view>

namespace VelKjfConv {

inline constexpr int kFactorLow = 1;
inline constexpr int kFactorHigh = 20;

// The factor the field's text gives, or nullopt when the field is in error
// (not a whole number, outside 1..20, 0).
std::optional<int> FactorFromText(std::string_view text);

} // namespace VelKjfConv
