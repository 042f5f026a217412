#pragma once
// A number rounded to a count of decimals as a reader rounds it: the
// shortest decimal text that reads back as the number is rounded, halves
// away from zero (2.5 gives 3, 7.25 and 6.25 with one place 7.3 and 6.3),
// rather than the binary value, which lies just below or on many halves a
// reader sees. The displays that show one figure in two places round alike
// through this.
#include <string>

namespace decimal_rounding {

// `magnitude` (finite, not negative) rounded to `decimals` places: its whole
// digits and exactly `decimals` fraction digits. False when it cannot be
// written (not finite).
bool Round(double magnitude, int decimals, std::string& whole, std::string& fraction);

} // namespace decimal_rounding
