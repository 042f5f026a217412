/*
 * Keeps the last error of a driver: each record replaces the one before, so the caller sees the
 * latest failure only. The functions at the end tie each kind of failure to its class, number and
 * text.
 */
#include "drivers/framedtext/LastError.h"

#include <algorithm>
#include <cerrno>

namespace beacon::framedtext {

void LastError::clear()
{
    rec_ = ERRORREC{};
    text_[0] = '\0';
    // Otherwise a later record would report a system error left over from an earlier call.
    errno = 0;
}

void LastError::record(int16_t classId, int16_t number, std::string_view text)
{
    rec_.classId = classId;
    rec_.number = number;
    rec_.systemError = errno;
    // A text too long for the member is cut, leaving room for the zero.
    const size_t n = std::min(text.size(), sizeof text_ - 1);
    std::memcpy(text_, text.data(), n);
    text_[n] = '\0';
}

void recordNoResponse(LastError& e) { e.record(EC_COMMS, JX_ERR_COMMS_NO_RESPONSE, JX_TEXT_NO_RESPONSE); }
void recordNotInDll(LastError& e) { e.record(EC_DLL, JX_ERR_DLL_NOT_IN_DLL, JX_TEXT_NOT_IN_DLL); }
void recordNotInMeter(LastError& e, bool lowerCase)
{
    // The flag changes the wording only; class and number stay the same.
    e.record(EC_DLL, JX_ERR_DLL_NOT_IN_METER, lowerCase ? JX_TEXT_NOT_IN_METER_LOWER : JX_TEXT_NOT_IN_METER);
}
void recordInvalidParameter(LastError& e) { e.record(EC_DLL, JX_ERR_DLL_INVALID_PARAMETER, JX_TEXT_INVALID_PARAMETER); }
void recordBufferTooSmall(LastError& e) { e.record(EC_DLL, JX_ERR_DLL_BUFFER_TOO_SMALL, JX_TEXT_BUFFER_TOO_SMALL); }
void recordArgumentSize(LastError& e) { e.record(EC_DLL, JX_ERR_DLL_ARGUMENT_SIZE, JX_TEXT_ARGUMENT_SIZE); }

} // namespace beacon::framedtext
