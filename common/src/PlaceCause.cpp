/*
 * Replaces a reported error by a more telling one after looking at the place itself: whether it is
 * gone or, for writing, whether it is write-protected.
 */
#include "VelUtilities/PlaceCause.h"

#include "platform/sys/Files.h"
#include "platform/sys/WinError.h"

DWORD PlaceCause(DWORD cause, const std::string& place, Use use)
{
    // These causes say enough already, and without a place there is nothing to check.
    if (cause == ERROR_DISK_FULL || cause == ERROR_SHARING_VIOLATION || place.empty()) return cause;
    // Also when a folder on the way is gone.
    if (platform::sys::CheckFile(place) == ERROR_FILE_NOT_FOUND) return ERROR_PATH_NOT_FOUND;
    if (use == Use::Written && platform::sys::CheckFolderWritable(place) == ERROR_WRITE_PROTECT)
        return ERROR_WRITE_PROTECT;
    return cause;
}
