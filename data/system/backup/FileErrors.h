#pragma once
// File failures of backup and restore: one error-log line with the Windows
// error number as the failing function gave it, and the module's code for it
// (disk full, access denied, anything else).
#include "platform/com/HResult.h"
#include "platform/sys/WinTypes.h"

namespace OrviaData {

enum class FileFunction { CopyFile, MoveFile };

// 112 gives E_ODT_DISK_FULL, 5 E_ODT_ACCESS_DENIED, any other E_ODT_FILE_ERR.
HRESULT FileErrorCode(DWORD error);

// Logs "Error = <error> - (Win32 error value returned from <function>()
// function)" with `message`, notes the error for the caller's failure watch
// (platform::db::FailureWatch) and returns FileErrorCode(error).
HRESULT ReportFileError(DWORD error, FileFunction function, const char* message);

} // namespace OrviaData
