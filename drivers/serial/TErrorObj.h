#pragma once
// The one error record of a driver of the serial framework: every export
// clears it when it starts and fills it from the exception that ended it.

#include <cstdint>
#include <exception>
#include <string>

#include "drivers/api/JxDriverApi.h"

namespace beacon::serialdrv {

class TErrorObj {
public:
    TErrorObj() { Clear(); }

    void Clear();
    // Message from the exception; class and number from its exact class.
    // SystemError is set only for a failed system call.
    void SetFromException(const std::exception& e);
    // The exception in flight (inside a catch block), whatever its type.
    void SetFromCurrentException();

    int16_t ClassId = 0;
    int16_t Number = 0;
    uint32_t SystemError = 0;
    std::string Message;

    // JX_ErrorCode and JX_GetErrorMsg.
    void CopyTo(ERRORREC& record) const;
    void CopyMessageTo(char* buffer) const;
};

// The system's text for a Win32 error code; empty when it has none.
std::string SystemMessage(uint32_t code);

// The Win32 check after a system call: a failed call (ok false) with a
// non-zero last error raises WinAPIException with "<context>: <text>".
void Win32Check(bool ok, uint32_t lastError, const std::string& context);

} // namespace beacon::serialdrv
