/*
 * Translates between errno values, STG_E codes, Windows error numbers and message texts.
 * StgErrorFromErrno settles a few errno values itself and sends the rest through the Windows
 * number, falling back to a read or write fault by direction. Win32ErrorOfStg goes the other way
 * for codes that carry such a number, and StgErrorText has a sentence for the codes in its table
 * and the hexadecimal value for others.
 */
#include "platform/storage/StorageErrors.h"

#include <cerrno>
#include <cstdio>

#include "platform/sys/WinError.h"

namespace platform::storage {

HRESULT StgErrorFromErrno(int err, IoDirection direction)
{
    switch (err) {
    case 0: return S_OK;
    // The medium refusing more bytes, whether the disk or the file-size limit.
    case EFBIG: return STG_E_MEDIUMFULL;
    case ENAMETOOLONG: return STG_E_PATHNOTFOUND;
    // What flock with LOCK_NB answers when another opener holds the lock.
    case EWOULDBLOCK: return STG_E_SHAREVIOLATION;
    default: break;
    }
    // The storage facility carries the Windows error numbers in its low word.
    switch (DWORD win32 = platform::sys::Win32ErrorFromErrno(err)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_ACCESS_DENIED:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_SHARING_VIOLATION:
    case ERROR_FILE_EXISTS:
    case ERROR_INVALID_PARAMETER:
        // ERROR_ACCESS_DENIED is 5, so it becomes 0x80030005, which is STG_E_ACCESSDENIED.
        return MAKE_HRESULT(1, FACILITY_STORAGE, win32);
    case ERROR_DISK_FULL: return STG_E_MEDIUMFULL;
    // Errors without a storage counterpart keep only which way the bytes were going.
    default: return direction == IoDirection::Read ? STG_E_READFAULT : STG_E_WRITEFAULT;
    }
}

DWORD Win32ErrorOfStg(HRESULT hr)
{
    // Above them lie the layer's own codes (a damaged file, a bad name).
    constexpr DWORD kLastWin32 = 0xEF;
    // STG_E_ACCESSDENIED, 0x80030005, gives 5; STG_E_INVALIDHEADER, 0x800300FB, lies above the
    // limit and gives 0, as do success codes and other facilities.
    if (!FAILED(hr) || HRESULT_FACILITY(hr) != FACILITY_STORAGE || HRESULT_CODE(hr) > kLastWin32) return 0;
    return HRESULT_CODE(hr);
}

std::string StgErrorText(HRESULT hr)
{
    struct Text {
        HRESULT hr;
        const char* text;
    };
    static const Text texts[] = {
        {S_OK, "The operation completed successfully."},
        {STG_E_FILENOTFOUND, "The file or element does not exist."},
        {STG_E_PATHNOTFOUND, "The path does not exist."},
        {STG_E_TOOMANYOPENFILES, "Too many files are open."},
        {STG_E_ACCESSDENIED, "Access is denied."},
        {STG_E_INSUFFICIENTMEMORY, "There is not enough memory."},
        {STG_E_WRITEFAULT, "The write operation was not completed due to a disk error."},
        {STG_E_READFAULT, "The read operation was not completed due to a disk error."},
        {STG_E_SHAREVIOLATION, "The file is in use by another opener."},
        {STG_E_LOCKVIOLATION, "The file is locked."},
        {STG_E_FILEALREADYEXISTS, "The name already exists."},
        {STG_E_INVALIDPARAMETER, "One of the parameters was invalid."},
        {STG_E_MEDIUMFULL, "There is no space left on the storage device."},
        {STG_E_INVALIDHEADER, "The file is not a compound file."},
        {STG_E_INVALIDNAME, "The element name is invalid."},
        {STG_E_REVERTED, "The element has already been closed."},
        {STG_E_DOCFILECORRUPT, "The compound file is damaged."},
    };
    for (const Text& t : texts) {
        if (t.hr == hr) return t.text;
    }
    char buffer[48];
    // The text takes 25 characters and the ending zero, well inside the buffer.
    std::snprintf(buffer, sizeof buffer, "Storage error 0x%08X.", static_cast<unsigned>(hr));
    return buffer;
}

} // namespace platform::storage
