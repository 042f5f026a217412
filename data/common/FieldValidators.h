#pragma once
// Checks of one record field against its criteria descriptor, shared by both
// data stores. The descriptors and the result enumeration are records of the
// stores' type libraries (_S_NUMERIC_DESCR, _S_TEXT_DESCR, _S_DATIME_DESCR,
// _E_VALIDATION), the same in each library; the checks take any of them.
// Each check returns S_OK for a valid field, E_FAIL otherwise, and writes the
// result code.
#include <cstdint>
#include <string_view>

#include "platform/com/Bstr.h"
#include "platform/com/HResult.h"
#include "platform/sys/OleDate.h"

namespace validation {

// _E_VALIDATION values.
enum Code : std::int32_t {
    kValid = 0,
    kAboveLimit = 1,
    kBelowLimit = 2,
    kInvalidDate = 3,
    kInvalidTime = 4,
    kInvalidDateTime = 5,
    kTextExceedsMaxLen = 6,
    kRequiredDataMissing = 7,
    kInvalidValue = 8,
    kHighTargetBelowLow = 9,
    kLowTargetBelowHypo = 10,
};

// The earliest date a date field may hold: 1800-01-01 00:00:00.
DATE MinimumDate();

Code CheckDateTime(DATE value, bool applicable, bool hasDate);
// A value equal to the default stands for "not given" and is always valid;
// not-a-number is an invalid value.
Code CheckNumber(double value, bool applicable, double minValue, double maxValue, double defaultValue);
// `characters`: the text's length in characters (0 for a missing text).
Code CheckText(std::size_t characters, bool applicable, bool required, std::uint16_t maxLen);

std::size_t CharacterCount(std::string_view utf8);
std::size_t CharacterCount(BSTR text);

// An event value lies in 0..6, 8..15, 17..44 or -33..-1 (7 and 16 never).
bool IsValidEvent(std::int32_t event);

// Blood-glucose target levels: a high level not above the low level fails on
// the high level; otherwise a low level not above the hypo level fails on the
// low level. Both results are written.
void CheckTargetLevels(double high, double low, double hypo, Code& highResult, Code& lowResult);

template <class Result>
HRESULT Report(Code code, Result* result)
{
    if (!result) return E_POINTER;
    *result = static_cast<Result>(code);
    return code == kValid ? S_OK : E_FAIL;
}

} // namespace validation
