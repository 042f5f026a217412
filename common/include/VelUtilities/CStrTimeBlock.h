#pragma once
// Name, abbreviation and label of a meal time block (_E_TIME_BLOCK:
// TMBLK_BEFORE_BFAST 1 .. TMBLK_NIGHT 8).
#include <cstdint>

class CStrTimeBlock {
public:
    // Each copies the block's text into the buffer; 0 and an empty buffer for
    // a value outside 1 .. 8. See CEnumText.
    static int GetTimeBlockName(std::int32_t block, char* buffer, int size);
    static int GetTimeBlockAbbrev(std::int32_t block, char* buffer, int size);
    static int GetTimeBlockLabel(std::int32_t block, char* buffer, int size);
};
