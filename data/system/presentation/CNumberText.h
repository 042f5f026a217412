#pragma once
// Numbers as display texts and back. The decimal separator is always given by
// the caller (the user's locale for the screen, "." for comma-separated
// files); the process locale never changes what is written or read.
#include <cstdint>
#include <string>
#include <string_view>

#include "VelOrviaData/VelOrviaDataTypes.h"

namespace OrviaData {

class CNumberText {
public:
    // Texts longer than this many characters are not read as numbers.
    static constexpr std::size_t c_maxTextChars = 40;

    // `value` rounded to `decimals` places with `separator` between the whole
    // and the decimal digits. The value's shortest decimal text is rounded,
    // halves away from zero (2.5 gives "3", 7.25 with one place "7.3"); never
    // a minus sign (the display shows magnitudes). E_ODT_INVALID_ARG for
    // negative decimals or a value that is not a finite number.
    static HRESULT Format(double value, int decimals, std::string_view separator, std::string& text);

    // The number at the start of `text` (UTF-8) after the first occurrence of
    // the separator's first character has been read as a decimal point;
    // leading blanks are skipped and nothing readable gives 0.0.
    // E_ODT_INVALID_ARG for a text of 41 characters or more, and for one that
    // reads as no finite number (nan, inf, too large for a double).
    static HRESULT Parse(std::string_view text, std::string_view separator, double& value);
};

} // namespace OrviaData
