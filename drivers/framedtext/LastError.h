#pragma once
// A driver's last-error record with its text, one per driver library.

#include <cstring>
#include <string_view>

#include "drivers/api/JxDriverApi.h"

namespace beacon::framedtext {

class LastError {
public:
    // Clears class, number, system error and text, and the thread's errno.
    void clear();
    // Stores class, number, the current errno (as the system error) and the text.
    void record(int16_t classId, int16_t number, std::string_view text);
    bool isSet() const { return rec_.classId != 0; }
    const ERRORREC& rec() const { return rec_; }
    const char* text() const { return text_; }

private:
    ERRORREC rec_{};
    char text_[JX_ERROR_TEXT_SIZE] = {};
};

// Shorthands for the errors the framework records.
void recordNoResponse(LastError& error);                 // class 3, 102
void recordNotInDll(LastError& error);                   // class 5, 102
void recordNotInMeter(LastError& error, bool lowerCase); // class 5, 103
void recordInvalidParameter(LastError& error);           // class 5, 104
void recordArgumentSize(LastError& error);               // class 5, 106
void recordBufferTooSmall(LastError& error);             // class 5, 107

} // namespace beacon::framedtext
