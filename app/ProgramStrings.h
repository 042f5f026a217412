#pragma once
// The few texts the program carries in its own code, for when no satellite
// can be loaded: its string table entries 1 and 2.
#include <cstdint>

enum : std::uint32_t {
    IDS_RESOURCES_MISSING_CAPTION = 1,
    IDS_RESOURCES_MISSING_TEXT = 2,
};

// The text of string `id`; "" for an id the program does not carry.
const char* ProgramString(std::uint32_t id);
