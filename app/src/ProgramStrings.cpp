/*
 * Turns a string id into fixed English text held in the program itself: captions and bodies for
 * missing resources, a damaged settings file and settings that cannot be written. A single switch
 * does the lookup and keeps no state. Placeholders such as %1 come back unfilled, so the caller
 * puts the values in before showing a text.
 */
#include "app/ProgramStrings.h"

// The result points to a string literal: it stays valid for the whole run and must not be freed.
const char* ProgramString(std::uint32_t id)
{
    switch (id) {
    case IDS_RESOURCES_MISSING_CAPTION: return "Resources Were Not Found";
    case IDS_RESOURCES_MISSING_TEXT:
        return "Glimra Beacon could not find the resources it needs in order to run.  Please reinstall Glimra "
               "Beacon.\n\nPress \"OK\" to exit Glimra Beacon.";
    case IDS_HIVE_DAMAGED_CAPTION: return "Settings File Damaged";
    // %1 is the file, %2 the line, %3 the reason and %4 the name the damaged file is kept under.
    // The user's variant below takes the same four in the same order, so keep both in step.
    case IDS_HIVE_DAMAGED_ASK_MACHINE:
        return "Glimra Beacon cannot read the settings file of this installation,\n%1,\nbecause it is damaged at "
               "line %2 (%3).\n\nGlimra Beacon can keep the damaged file as\n%4\nand start with the settings of a "
               "new installation, as installing writes them. Settings changed since then, such as the automatic "
               "import folder, must then be set again.\n\nPress \"Yes\" to keep the damaged file aside and start, "
               "or \"No\" to exit Glimra Beacon and leave the file as it is.";
    case IDS_HIVE_DAMAGED_ASK_USER:
        return "Glimra Beacon cannot read your settings file,\n%1,\nbecause it is damaged at line %2 (%3).\n\nGlimra "
               "Beacon can keep the damaged file as\n%4\nand start with the settings of a new user: window places "
               "and the choices it remembers for you start afresh.\n\nPress \"Yes\" to keep the damaged file aside "
               "and start, or \"No\" to exit Glimra Beacon and leave the file as it is.";
    // Offers no choice, so there is no %4 here.
    case IDS_HIVE_DAMAGED_ELSEWHERE:
        return "Glimra Beacon cannot read the settings file,\n%1,\nbecause it is damaged at line %2 (%3). Another "
               "start of Glimra Beacon on this installation asks what to do with it.\n\nPress \"OK\" to exit "
               "Glimra Beacon.";
    case IDS_HIVE_NOT_SET_ASIDE:
        return "The damaged settings file\n%1\ncould not be set aside: %2. It is left as it is.\n\nPress \"OK\" "
               "to exit Glimra Beacon.";
    // Here %1 is the kept copy, not the settings file's own path.
    case IDS_HIVE_NOT_WRITTEN_AGAIN:
        return "The damaged settings file is kept as\n%1\nbut the settings of a new installation could not be "
               "written: %2. Please reinstall Glimra Beacon.\n\nPress \"OK\" to exit Glimra Beacon.";
    case IDS_USER_SETTINGS_CAPTION: return "Settings Not Written";
    case IDS_USER_SETTINGS_NOT_WRITTEN:
        return "Glimra Beacon cannot write your settings: %1\n\nFree space on that disk, or let your user account "
               "write that folder, then start Glimra Beacon again.\n\nPress \"OK\" to exit Glimra Beacon.";
    // An unknown id gives an empty text, never null.
    default: return "";
    }
}
