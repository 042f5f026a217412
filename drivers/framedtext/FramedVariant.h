#pragma once
// What sets the three copies of the framework apart.

#include <cstdint>

#include "drivers/framedtext/RecordParser.h"

namespace beacon::framedtext {

struct FramedVariant {
    bool rememberOptions = true;     // false: a retried command always wakes the meter again
    bool parseReceivedFrames = true; // false: parse last - first + 1 lines of each block
    bool fixedBlocks = false;        // true: always 25 records per block, buffer 6400 bytes
    bool stepPerBlock = false;       // true: one progress step per block, no final position
    ParserKind parser = ParserKind::Full;
};

inline constexpr FramedVariant kSolenneVariant{};
inline constexpr FramedVariant kRavelVariant{true, false, false, false, ParserKind::Full};
inline constexpr FramedVariant kTellinVariant{false, false, true, true, ParserKind::Older};

} // namespace beacon::framedtext
