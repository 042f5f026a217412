/*
 * Converts two-digit numbers to and from packed BCD, raises powers and compares floating-point
 * values by their rounded decimal text.
 */
#include "drivers/serial/MathLib.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "drivers/serial/DriverExceptions.h"

namespace beacon::serialdrv {

uint8_t ToBCD(int value)
{
    if (value >= 100 || value < 0) throw EConvertError("Value must be below 100 to convert to BCD");
    // Tens go into the high nibble: 47 becomes 0x47.
    return static_cast<uint8_t>(((value / 10) << 4) | (value % 10));
}

int FromBCD(uint8_t value)
{
    if ((value >> 4) > 9 || (value & 0x0F) > 9) throw EConvertError("Connot convert invalid BCD Value");
    return (value >> 4) * 10 + (value & 0x0F);
}

// The exponent comes first: Power(3, 10) is 1000.
double Power(double exponent, double base) { return std::pow(base, exponent); }

bool FloatsEqual(int digits, double a, double b)
{
    // The decimal forms with `digits` significant digits: sign, digits, exponent.
    char ta[64], tb[64];
    // With two digits 1.52 and 1.5 both print as 1.5e+00 and count as equal.
    std::snprintf(ta, sizeof ta, "%.*e", digits > 0 ? digits - 1 : 0, a);
    std::snprintf(tb, sizeof tb, "%.*e", digits > 0 ? digits - 1 : 0, b);
    return std::strcmp(ta, tb) == 0;
}

} // namespace beacon::serialdrv
