#pragma once
// The few texts the program carries in its own code, for when no satellite
// can be loaded: the resources-missing box (entries 1 and 2), and what is
// told about a damaged registry file, which is read before the language is
// known (entries 3 to 8), and user settings that cannot be written (entries
// 9 and 10; %1... are inserts).
#include <cstdint>

enum : std::uint32_t {
    IDS_RESOURCES_MISSING_CAPTION = 1,
    IDS_RESOURCES_MISSING_TEXT = 2,
    IDS_HIVE_DAMAGED_CAPTION = 3,
    // %1 the file, %2 its damaged line, %3 what is wrong there, %4 the name its damaged copy gets.
    IDS_HIVE_DAMAGED_ASK_MACHINE = 4,
    IDS_HIVE_DAMAGED_ASK_USER = 5,
    // %1 the file, %2 the line, %3 what is wrong: another start of the installation holds it.
    IDS_HIVE_DAMAGED_ELSEWHERE = 6,
    // %1 the file, %2 why it could not be set aside.
    IDS_HIVE_NOT_SET_ASIDE = 7,
    // %1 the damaged copy, %2 why the installation's settings could not be written.
    IDS_HIVE_NOT_WRITTEN_AGAIN = 8,
    IDS_USER_SETTINGS_CAPTION = 9,
    // %1 why the user's settings file cannot be written (the file and the system's words).
    IDS_USER_SETTINGS_NOT_WRITTEN = 10,
};

// The text of string `id`; "" for an id the program does not carry.
const char* ProgramString(std::uint32_t id);
