/*
 * Rounds in decimal text instead of by arithmetic: the magnitude is written as its shortest exact
 * text, cut after the wanted decimals, raised when the next digit is 5 or more, and read back with
 * its sign. RoundParamValue chooses the decimals by category.
 */
#include "ParamValueRounding.h"

#include <charconv>
#include <cmath>
#include <string>

namespace MetaPatient {

double RoundDecimal(double value, int decimals)
{
    if (!std::isfinite(value) || decimals < 0) return value;
    // The shortest fixed text that reads back as the same double.
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::fixed);
    if (written.ec != std::errc()) return value;
    const std::string shortest(text, written.ptr);
    const std::size_t point = shortest.find('.');
    if (point == std::string::npos || shortest.size() - point - 1 <= static_cast<std::size_t>(decimals)) return value;

    std::string digits = shortest.substr(0, point) + shortest.substr(point + 1, static_cast<std::size_t>(decimals));
    const bool up = shortest[point + 1 + static_cast<std::size_t>(decimals)] >= '5';
    if (up) {
        // The carry runs left over nines: 9.96 to one decimal gives digits 99, then 00, then 100,
        // which is read as 10.0.
        std::size_t at = digits.size();
        while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
        if (at == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[at - 1];
    }
    const std::size_t whole = digits.size() - static_cast<std::size_t>(decimals);
    // The added zero keeps a digit after the point when `decimals` is 0.
    const std::string rounded = digits.substr(0, whole) + "." + digits.substr(whole) + "0";
    double result = 0;
    std::from_chars(rounded.data(), rounded.data() + rounded.size(), result);
    return std::signbit(value) ? -result : result;
}

double RoundParamValue(VELMETAPATIENTLib::_E_MEAS_PARAM category, double value)
{
    switch (category) {
    case VELORVIADATALib::PARAM_KETONES: return RoundDecimal(value, 0);
    case VELORVIADATALib::PARAM_HBA1C: return RoundDecimal(value, 1);
    default: return value;
    }
}

} // namespace MetaPatient
