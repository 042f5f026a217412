#pragma once
// Exports that the Solenne driver and its Tellin twin serve alike: set-up
// items, memory clear, power and measurement data.

#include "drivers/framedtext/ConfigItems.h"
#include "drivers/framedtext/FramedDriver.h"

namespace beacon::framedtext {

// Date (item 1) and time (item 2) as the set-up exchange reads them.
int32_t readDateItem(FramedDriver& driver, char* result);
int32_t readTimeItem(FramedDriver& driver, char* result);
// Date: 8 digits beginning "20", the last six sent; time: 6 digits.
int32_t writeDateItem(FramedDriver& driver, const char* value);
int32_t writeTimeItem(FramedDriver& driver, const char* value);

int32_t solenneGetSetup(FramedDriver& driver, int16_t item, char* result);
int32_t solennePutSetup(FramedDriver& driver, int16_t item, const char* value);
int32_t solenneReset(FramedDriver& driver, int16_t item);
int32_t solenneSetPower(FramedDriver& driver);
int32_t solenneMeasData(FramedDriver& driver, int16_t parameterId, int16_t* count, int16_t* days,
                        MEASUREMENTREC* records, JX_HWND progress, int32_t flags);
// The stored-record capacity read at connect ("C" "6").
bool readMaxRecords(FramedDriver& driver, int32_t& maxRecords);

} // namespace beacon::framedtext
