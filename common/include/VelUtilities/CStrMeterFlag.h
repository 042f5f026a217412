#pragma once
// Text of one meter flag bit (1, 2, 4, 8, 16 or 32).
#include <cstdint>

class CStrMeterFlag {
public:
    // Copies the flag's text into the buffer; 0 and an empty buffer for any
    // other value, a combination of bits included. See CEnumText.
    static int GetMeterFlagText(std::int32_t flag, char* buffer, int size);
};
