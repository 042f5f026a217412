#pragma once
// Edit masks for numeric input in the masked edit control: runs of one mask
// character, whose meaning the control defines.
#include <string>

class COrvEditMask {
public:
    enum E_CHAR_SET { CHARSET_X = 0, CHARSET_D = 1, CHARSET_HASH = 2 }; // "X", "D", "#"

    // `length` mask characters; empty for a length of 0 or less (or an unknown
    // set). At most kMaxLength characters.
    static std::string CreateEditMask(int length, E_CHAR_SET set);
    // The mask for numbers up to `maximum` with `precision` decimals: as long
    // as the largest whole number not above the maximum written without
    // decimals (a minus sign counts), plus the precision and, with decimals,
    // the length of the user's decimal separator. Empty for a maximum that is
    // not a finite number.
    static std::string CreateEditMask(double maximum, short precision, E_CHAR_SET set);

    static constexpr int kMaxLength = 259;
};
