/*
 * Turns a number into a five-character logbook code and decodes such a code into the fields of a
 * logbook entry, reading a missing place or a non-digit as 0.
 */
#include "LogbookCode.h"

#include <cstdio>

namespace VelKjfConv {

namespace {

int DigitAt(std::string_view code, std::size_t index) {
    if (index >= code.size()) return 0;
    char c = code[index];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

} // namespace

void DecodeLogbookCode(std::string_view code, int gramsPerUnit, VelKjfFormat::tagLOGBOOKENTRYX& entry) {
    int first = DigitAt(code, 0);
    if (!code.empty() && code[0] == '8') {
        entry.m_sControl = 1;
        entry.m_sMT = 0;
    } else {
        entry.m_sControl = 0;
        entry.m_sMT = static_cast<std::int16_t>(first);
    }
    entry.m_sBE = static_cast<std::int16_t>(DigitAt(code, 1) * gramsPerUnit);
    entry.m_lSportKind = 0;
    entry.m_sSportIntensity = 0;
    entry.m_sSportDuration = 0;
    entry.m_lFlags = 0;
    entry.m_lEvent = {};
    std::size_t slot = 0;
    int mealEvent = DigitAt(code, 2);
    // Digits 4 to 9 give 3047 to 3052, which stays below the state events 3054 to 3062.
    if (mealEvent == 1) entry.m_lEvent[slot++] = 3023;
    else if (mealEvent == 2) entry.m_lEvent[slot++] = 3024;
    else if (mealEvent == 3) entry.m_lEvent[slot++] = 3045;
    else if (mealEvent >= 4) entry.m_lEvent[slot++] = 3043 + mealEvent;
    int stateEvent = DigitAt(code, 3);
    // Without a meal event slot is still 0, so the state event takes the first place.
    if (stateEvent > 0) entry.m_lEvent[slot] = 3053 + stateEvent;
    entry.m_sHypo = code.size() >= 5 && code[4] == 'H' ? 1 : 0;
}

std::string CodeFromNumber(std::int64_t number) {
    if (number < 0) number = 0;
    char digits[32];
    // The leading digit moves to the end as a letter: 12345 becomes "2345H", and 485, padded to
    // "00485", becomes "0485S".
    std::snprintf(digits, sizeof digits, "%05lld", static_cast<long long>(number % 100000));
    std::string code(digits + 1, 4);
    code += digits[0] == '1' ? 'H' : 'S';
    return code;
}

} // namespace VelKjfConv
