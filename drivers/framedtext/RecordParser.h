#pragma once
// Turns one result line of the meter into one or two measurement records.
// While parsing, a record's measured parameter lives in the top byte of its
// flags word (bits 24 to 31).

#include <cstddef>
#include <string_view>

#include "drivers/api/JxDriverApi.h"
#include "drivers/common/ReferenceDate.h"

namespace beacon::framedtext {

// The older parser (Tellin) knows neither status bits 0x0001 and 0x0002, nor
// 0x0004 with 0x0008 together, nor 0x8000.
enum class ParserKind { Full, Older };

inline int parameterOf(const MEASUREMENTREC& r) { return static_cast<int>(static_cast<uint32_t>(r.flags) >> 24); }
void setParameter(MEASUREMENTREC& r, int parameter);

struct ParseResult {
    int count = 0;     // records written: 0 (line marked "no record"), 1 or 2
    bool valid = true; // false: the line names something no record can hold
};

// Parses line (without its CR) into out[0] and, for a blood-pressure pair,
// out[1]. A line whose insulin index lies outside 1 to 4, or with a value
// that is no finite number or a number its 16-bit field cannot hold, is not valid.
ParseResult parseResultLine(std::string_view line, const drivers::ReferenceDate& reference, ParserKind kind,
                            MEASUREMENTREC out[2]);

} // namespace beacon::framedtext
