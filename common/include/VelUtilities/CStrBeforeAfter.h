#pragma once
// Name of a before/after-meal group: 0 night, 1 before meals, 2 after meals,
// 3 evening.
#include <cstdint>

class CStrBeforeAfter {
public:
    // Copies the group's name into the buffer; 0 and an empty buffer for a
    // value outside 0 .. 3. See CEnumText.
    static int GetBeforeAfterName(std::int32_t group, char* buffer, int size);
};
