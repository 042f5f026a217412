#pragma once
// The host's error object: the last failure inside an ICom32 method, and the
// host-error flag that tells ErrorCode and GetErrorMsg to report it instead
// of asking the driver. One per process; every method clears it first.
#include <cstdint>
#include <string>

namespace velcom32 {

class ErrorObj {
public:
    std::int16_t classId = 0;
    std::int16_t number = 0;
    std::int32_t systemError = 0;
    std::string message;
    std::string systemText; // the system's text for systemError, at most 256 characters
    bool hostError = false;

    void Clear();
    // Stores the exception being handled; call only inside a catch block.
    // A driver's own error (OldException) leaves the host-error flag clear;
    // every other failure is the host's and sets it.
    void SetFromCurrentException();

    // The system's message for a Windows error number (empty for 0 or an
    // unknown number), cut to 256 characters.
    static std::string SystemText(std::int32_t systemError);

private:
    // A run-time failure of class 1 with its number.
    void SetRunTime(std::int16_t runTimeNumber, const char* text, std::int32_t lastError);
};

// The process's error object.
ErrorObj& TheErrorObj();

} // namespace velcom32
