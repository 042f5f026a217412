#pragma once
// The error and key exports that every driver of this framework answers
// alike: the error record and its text, and the installation key.

#include <cstdint>
#include <string>

#include "drivers/api/JxDriverApi.h"
#include "drivers/common/DriverRegistry.h"
#include "drivers/serial/ExportGuard.h"
#include "drivers/serial/TErrorObj.h"

namespace beacon::serialdrv {

// An echo that never came (4/505) is what the host shows as a meter that
// does not answer (3/102).
inline void ReportEchoFailureAsSilence(TErrorObj& error, const char* text)
{
    if (error.ClassId == EC_METER && error.Number == 505) {
        error.ClassId = EC_COMMS;
        error.Number = 102;
        error.SystemError = 0;
        error.Message = text;
    }
}

inline int32_t AnswerErrorCode(const TErrorObj& error, ERRORREC* record)
{
    if (record) error.CopyTo(*record);
    return 0;
}

inline int32_t AnswerErrorMessage(const TErrorObj& error, char* message)
{
    if (message) error.CopyMessageTo(message);
    return 0;
}

// Answers the host's challenge only with the installation's own key.
inline int32_t AnswerKey(TErrorObj& error, int32_t* value, char* identification, const std::string& text)
{
    error.Clear();
    uint32_t installationKey = 0;
    if (!beacon::drivers::driverKey(installationKey)) return 1;
    if (value) *value = JxKeyAnswer(*value, installationKey);
    CopyText(identification, JX_TEXT_BUFFER_SIZE, text);
    return 0;
}

} // namespace beacon::serialdrv
