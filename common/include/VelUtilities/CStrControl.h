#pragma once
// Text of a control-solution level (_E_CONTROL: CONTROL_L1 1 .. CONTROL_L3 3).
#include <cstdint>

class CStrControl {
public:
    // Copies the level's text into the buffer; 0 and an empty buffer for any
    // other value (CONTROL_NONE included). See CEnumText.
    static int GetControlText(std::int32_t control, char* buffer, int size);
};
