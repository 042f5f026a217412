/*
 * Translates between POSIX errno values and Win32 error codes, so that failures of POSIX calls can
 * be reported in Win32 terms, and gives the English text for a code. The way to Win32 merges
 * several errno values into one code and the way back knows only a few codes, so a round trip can
 * change the value: ENOENT becomes ERROR_FILE_NOT_FOUND and returns as EIO. The functions share no
 * state and look only at their argument, so a caller must save errno before another call
 * overwrites it.
 */
#include "platform/sys/WinError.h"

#include <cerrno>

namespace platform::sys {

DWORD Win32ErrorFromErrno(int err)
{
    switch (err) {
    // Zero maps to success, so a result that is either 0 or an errno, as TryLockWholeFile gives,
    // can be passed in without a check.
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    // EWOULDBLOCK has the same value as EAGAIN on Linux, so a lock refused by TryLockWholeFile
    // lands here; a second label for it would not compile there.
    case EAGAIN: return ERROR_LOCK_VIOLATION;
    case EIO: return ERROR_GEN_FAILURE;
    case EISDIR: return ERROR_ACCESS_DENIED;
    // An errno without a case still comes out as a failure; EFBIG, from a write past the file-size
    // limit, is one.
    default: return ERROR_GEN_FAILURE;
    }
}

// EDQUOT went out as ERROR_DISK_FULL and comes back as ENOSPC; EPERM and EROFS come back as
// EACCES. A nonzero code never turns into 0, because the default is EIO.
int ErrnoFromWin32Error(DWORD err)
{
    switch (err) {
    case ERROR_SUCCESS: return 0;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_ACCESS_DENIED: return EACCES;
    default: return EIO;
    }
}

// The result is a string literal: it is never null, stays valid for the whole run and must not be
// freed.
const char* Win32ErrorText(DWORD err)
{
    struct Entry {
        DWORD code;
        const char* text;
    };
    static constexpr Entry texts[] = {
        {ERROR_SUCCESS, "The operation completed successfully."},
        {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
        {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
        {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
        {ERROR_ACCESS_DENIED, "Access is denied."},
        {ERROR_INVALID_HANDLE, "The handle is invalid."},
        {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
        {ERROR_INVALID_DATA, "The data is invalid."},
        {ERROR_WRITE_PROTECT, "The media is write protected."},
        {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
        {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
        {ERROR_LOCK_VIOLATION,
         "The process cannot access the file because another process has locked a portion of the file."},
        {ERROR_FILE_EXISTS, "The file exists."},
        {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
        {ERROR_DISK_FULL, "There is not enough space on the disk."},
        {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
        {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
        {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
        {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found."},
        {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
        {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
        {ERROR_BAD_EXE_FORMAT, "The module is not a valid library."},
        {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
        {ERROR_MORE_DATA, "More data is available."},
        {WAIT_TIMEOUT, "The wait operation timed out."},
        {ERROR_NO_MORE_ITEMS, "No more data is available."},
        {ERROR_BADDB, "The configuration registry database is corrupt."},
        {ERROR_BADKEY, "The configuration registry key is invalid."},
        {ERROR_CANTOPEN, "The configuration registry key could not be opened."},
        {ERROR_CANTREAD, "The configuration registry key could not be read."},
        {ERROR_CANTWRITE, "The configuration registry key could not be written."},
        {ERROR_REGISTRY_CORRUPT, "The registry is corrupted."},
        {ERROR_KEY_DELETED, "Illegal operation attempted on a registry key that has been marked for deletion."},
        {ERROR_RESOURCE_DATA_NOT_FOUND, "The specified image file did not contain a resource section."},
        {ERROR_RESOURCE_TYPE_NOT_FOUND, "The specified resource type cannot be found in the image file."},
        {ERROR_RESOURCE_NAME_NOT_FOUND, "The specified resource name cannot be found in the image file."},
        {ERROR_DLL_INIT_FAILED, "A dynamic link library (DLL) initialization routine failed."},
    };
    // The first match wins, so the order of the table is free as long as each code appears once.
    for (const Entry& e : texts)
        if (e.code == err) return e.text;
    return "Unknown error.";
}

} // namespace platform::sys
