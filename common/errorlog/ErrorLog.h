#pragma once
// The error log writer: one text line per failure in "ErrorLog.txt" in the
// Bin folder of the installation that the registry names, shared by the main
// program and every data, report and meter module (each links its own copy;
// there is no state). A line is
//   month/day/year TAB hh:mm:ss TAB code TAB message LF
// with the local time from the injectable clock (platform/sys/Clock.h). The
// file is opened for appending for each line and closed again. Nothing here
// throws; callers ignore the results.
#include "platform/com/HResult.h"
#include "platform/locale/MessageTable.h"
#include "platform/sys/OleDate.h"

#include <cstddef>

inline constexpr HRESULT E_LOG_OPEN_FAILED = MakeHResult(0xCFAA0002u);
inline constexpr HRESULT E_LOG_WRITE_FAILED = MakeHResult(0xCFAA0003u);
inline constexpr HRESULT E_LOG_CLOSE_FAILED = MakeHResult(0xCFAA0004u);

// The log file's name: HKLM "SOFTWARE\Corvane\Beacon\CurrentVersion\TargetDir"
// string value "PATH" (at most 255 characters) followed by "/Bin/ErrorLog.txt";
// S_OK. When the value cannot be read or the name would not fit `size`
// (callers pass 261), the default installation's "<root>/Bin/ErrorLog.txt" (UserFolders.h) and E_FAIL.
HRESULT GetErrorLogPath(char* buffer, std::size_t size);

// Appends one line stamped with the current local time. The code and the
// message are each cut at 1,023 characters. Results: S_OK,
// E_LOG_OPEN_FAILED, E_LOG_WRITE_FAILED, E_LOG_CLOSE_FAILED (only when nothing
// failed before), E_OUTOFMEMORY. A null text is written as "NULL".
HRESULT WriteErrorLog(const char* code, const char* message);

// Appends one line stamped with `time`, taken by the caller earlier. A null
// title or message is written as "NULL". The title (and its tab) is left out
// unless title and date-and-time together are shorter than 260 characters;
// the message is left empty unless the line so far, the title, the date and
// time and the message together are shorter than 260 characters.
HRESULT WriteErrorLogWithTime(const char* title, const char* message, SYSTEMTIME time);

// Appends the line for a result code: code field "0x%08lx", message the text
// the message table `module` has for it (else the system's standard text,
// else nothing), a blank and the context in brackets ("%s [%s]"), at most
// 1,023 characters. `module` may be null (system texts only).
HRESULT LogError(HRESULT code, const char* context, const platform::locale::MessageTable* module);
