#pragma once
// One set-up item read from or written to the driver host, guarded and
// checked: the call text is "GetMtrSetup(<item>)" or "PutMtrSetup(<item>)".
#include <cstdint>
#include <string>
#include <vector>

#include "MeterCall.h"

#include "platform/com/Bstr.h"

namespace velmeter {

// The item's name ("SI_HIGHTARGET").
const char* SetupItemName(std::int16_t item);
std::string GetSetupCallText(std::int16_t item);
std::string PutSetupCallText(std::int16_t item);

// Reads the item into `text`; false when the tolerant check passed a
// "not supported" over. `operation` names the method in exception messages.
bool ReadSetupItem(const char* operation, std::int16_t item, bool strict, platform::com::Bstr& text);
// Writes the item with the tolerant check; false when the driver lacks it.
// With refusalTolerated false a value the driver refuses as invalid (class 5
// number 104) fails with E_MTR_METER_ERR instead of being passed over.
bool WriteSetupItem(const char* operation, std::int16_t item, std::u16string_view text,
                    bool refusalTolerated = true);

// The frame of a write that takes items: state check, busy, `body`,
// idle; a failure after items reached the driver gets its "written before"
// line. `body` returns the success code and records each item taken.
template <class Body>
HRESULT RunWrite(const char* operation, Body&& body)
{
    std::vector<std::string> written;
    return RunOperation(
        [&]() -> HRESULT {
            CheckMeterState(METER_ONLINE | METER_IDLE);
            SetMeterState(METER_BUSY);
            const HRESULT answer = body(written);
            SetMeterState(METER_IDLE);
            return answer;
        },
        [&](const ExMeter& error) { ReportWrittenBefore(error, operation, written); });
}

} // namespace velmeter
