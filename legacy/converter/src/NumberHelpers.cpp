#include "NumberHelpers.h"

#include <cmath>
#include <cstdio>
#include <string>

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

} // namespace VelKjfConv
