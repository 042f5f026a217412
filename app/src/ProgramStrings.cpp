#include "app/ProgramStrings.h"

const char* ProgramString(std::uint32_t id)
{
    switch (id) {
    case IDS_RESOURCES_MISSING_CAPTION: return "Resources Were Not Found";
    case IDS_RESOURCES_MISSING_TEXT:
        return "Glimra Beacon could not find the resources it needs in order to run.  Please reinstall Glimra "
               "Beacon.\n\nPress \"OK\" to exit Glimra Beacon.";
    default: return "";
    }
}
