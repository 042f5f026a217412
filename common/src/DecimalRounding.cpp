#include "VelUtilities/DecimalRounding.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace decimal_rounding {

namespace {

// The shortest decimal text that reads back as `magnitude`, in fixed
// notation, split at the point. Rounding this text rather than the binary
// value makes 2.5, 7.25 and 0.15 the halves a reader sees. The digits come
// from the shortest scientific form and are placed by its exponent, so that
// large values show zeros where the binary value has digits no reader wrote
// (1e23 is 100000000000000000000000, not 99999999999999991611392).
bool ShortestDigits(double magnitude, std::string& whole, std::string& fraction)
{
    char buffer[32]; // "d.dddddddddddddddde+308" at most
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    if (ec != std::errc()) return false;
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const auto e = text.find('e');
    if (e == std::string_view::npos) return false;
    int exponent = 0;
    const std::string_view exponentText = text.substr(e + 1);
    const char* from = exponentText.data() + (exponentText.front() == '+' ? 1 : 0);
    if (std::from_chars(from, exponentText.data() + exponentText.size(), exponent).ec != std::errc()) return false;
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits += c;
    // The point stands after the first digit shifted by the exponent.
    const long point = 1L + exponent, count = static_cast<long>(digits.size());
    if (point <= 0) {
        whole = "0";
        fraction = std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (point >= count) {
        whole = digits + std::string(static_cast<std::size_t>(point - count), '0');
        fraction.clear();
    } else {
        whole = digits.substr(0, static_cast<std::size_t>(point));
        fraction = digits.substr(static_cast<std::size_t>(point));
    }
    return true;
}

// Adds one to the last digit of `digits`; true when a one carries out of
// the first digit (all nines, or no digits at all).
bool AddOneCarries(std::string& digits)
{
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
        if (*digit != '9') {
            ++*digit;
            return false;
        }
        *digit = '0';
    }
    return true;
}

// Cuts `fraction` to `decimals` digits; a cut-off part of half or more
// (its first digit 5 or above) carries one into the kept digits.
void RoundHalfAwayFromZero(std::string& whole, std::string& fraction, std::size_t decimals)
{
    if (fraction.size() <= decimals) {
        fraction.append(decimals - fraction.size(), '0');
        return;
    }
    const bool up = fraction[decimals] >= '5';
    fraction.resize(decimals);
    if (!up) return;
    if (AddOneCarries(fraction) && AddOneCarries(whole)) whole.insert(whole.begin(), '1');
}

} // namespace

bool Round(double magnitude, int decimals, std::string& whole, std::string& fraction)
{
    if (decimals < 0 || !std::isfinite(magnitude)) return false;
    if (!ShortestDigits(std::fabs(magnitude), whole, fraction)) return false;
    RoundHalfAwayFromZero(whole, fraction, static_cast<std::size_t>(decimals));
    return true;
}

} // namespace decimal_rounding
