/*
 * Generates a driver library's exported C functions as thin forwards to one shared driver object.
 * One macro covers going offline, errors and the key; the other covers set-up, reset, power and
 * measurement data through the solenne functions, for drivers that handle these alike. Each
 * forward returns the callee's result unchanged, so error recording and argument checks belong to
 * the callee.
 */
#pragma once
// Exports that every framed-text driver defines the same way over its one
// FramedDriver (returned by the driver's accessor function).

#include "drivers/api/JxDriverApi.h"
#include "drivers/framedtext/FramedDriver.h"
#include "drivers/framedtext/SolenneItems.h"

// The argument is the accessor's name without parentheses, since the macro adds the call itself;
// each export calls it anew, so it must return the same object every time or the last error and
// connection would be lost between calls. Expand it once per library, as a second expansion would
// define the same functions again. Keep line comments out of the body: the backslashes would join
// the following lines to them.
#define BEACON_FRAMED_COMMON_EXPORTS(driver)                                                                           \
    JX_EXPORT int32_t JX_SetMtrOffline(void) { return driver().offline(); }                                            \
    JX_EXPORT int32_t JX_ErrorCode(ERRORREC* record) { return driver().errorCode(record); }                            \
    JX_EXPORT int32_t JX_GetErrorMsg(char* message) { return driver().errorMessage(message); }                         \
    JX_EXPORT int32_t JX_GetKey(int32_t* value, char* identification) { return driver().key(value, identification); }

// The set-up, reset, power and measurement exports of the Solenne and its twin.
#define BEACON_SOLENNE_STYLE_EXPORTS(driver)                                                                           \
    JX_EXPORT int32_t JX_GetMtrSetup(int16_t item, char* result) { return solenneGetSetup(driver(), item, result); }   \
    JX_EXPORT int32_t JX_PutMtrSetup(int16_t item, const char* value)                                                  \
    {                                                                                                                  \
        return solennePutSetup(driver(), item, value);                                                                 \
    }                                                                                                                  \
    JX_EXPORT int32_t JX_ResetMtr(int16_t item) { return solenneReset(driver(), item); }                               \
    JX_EXPORT int32_t JX_SetPower(int16_t) { return solenneSetPower(driver()); }                                       \
    JX_EXPORT int32_t JX_GetMeasData(int16_t parameterId, int16_t* count, int16_t* days, MEASUREMENTREC* records,      \
                                     int16_t, JX_HWND hwndProgress, int32_t flags)                                     \
    {                                                                                                                  \
        return solenneMeasData(driver(), parameterId, count, days, records, hwndProgress, flags);                      \
    }
