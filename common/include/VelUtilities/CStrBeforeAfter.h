#pragma once
// Name of a before/after-meal group: 0 night, 1 before meals, 2 after meals,
// 3 evening.
#include <cstdint>

// The before/after-meal groups; BA_NONE stands for a reading in none of them.
enum _E_BEFOREANDAFTER : std::int32_t {
    BA_NIGHT = 0,
    BA_BEFORE_MEALS = 1,
    BA_AFTER_MEALS = 2,
    BA_EVENING = 3,
    BA_NONE = 4,
};

class CStrBeforeAfter {
public:
    // Copies the group's name into the buffer; 0 and an empty buffer for a
    // value outside 0 .. 3. See CEnumText.
    static int GetBeforeAfterName(std::int32_t group, char* buffer, int size);
};
