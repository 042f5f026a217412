#pragma once
// The structured-storage result codes (STG_E_..., declared with every other
// code in platform/com/HResult.h) that file failures map to.
#include <string>

#include "platform/com/HResult.h"
#include "platform/sys/WinTypes.h"

namespace platform::storage {

// Whether a failure happened while reading or writing the medium: an
// unexplained I/O error becomes STG_E_READFAULT or STG_E_WRITEFAULT.
enum class IoDirection { Read, Write };

// The STG_E code for an errno value: ENOENT -> STG_E_FILENOTFOUND,
// ENOTDIR -> STG_E_PATHNOTFOUND, EACCES/EPERM/EROFS/EISDIR ->
// STG_E_ACCESSDENIED, EWOULDBLOCK -> STG_E_SHAREVIOLATION, ENOSPC/EDQUOT/EFBIG
// -> STG_E_MEDIUMFULL, EEXIST -> STG_E_FILEALREADYEXISTS, ENOMEM ->
// STG_E_INSUFFICIENTMEMORY, EMFILE/ENFILE -> STG_E_TOOMANYOPENFILES; EIO and
// anything else -> the fault of `direction`. 0 gives S_OK.
HRESULT StgErrorFromErrno(int err, IoDirection direction);

// The Windows error number a result of this layer carries in its low word
// (STG_E_MEDIUMFULL: ERROR_DISK_FULL); 0 for a result that carries none.
DWORD Win32ErrorOfStg(HRESULT hr);

// A short English text for a result of this layer, for log lines.
std::string StgErrorText(HRESULT hr);

} // namespace platform::storage
