#pragma once
// BCD bytes and the float comparison of the serial framework.

#include <cstdint>

namespace beacon::serialdrv {

// 0..99 as one byte, tens in the high nibble; 100 or more is a conversion error.
uint8_t ToBCD(int value);
// 0..99 from a BCD byte; a nibble above 9 is a conversion error.
int FromBCD(uint8_t value);
double Power(double exponent, double base);
// Whether a and b agree when both are written with `digits` significant digits.
bool FloatsEqual(int digits, double a, double b);

} // namespace beacon::serialdrv
