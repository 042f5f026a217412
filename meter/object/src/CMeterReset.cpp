/*
 * Asks the driver host to reset the meter's memory, within one operation that needs the meter
 * online and idle and holds it busy for the call.
 */
#include "CMeterReset.h"

#include "MeterCall.h"

namespace velmeter {

using namespace VELMETERLib;

HRESULT CMeterReset::ClearMemory()
{
    return RunOperation([&]() -> HRESULT {
        CheckMeterState(METER_ONLINE | METER_IDLE);
        SetMeterState(METER_BUSY);
        std::int32_t result = 1;
        GuardHostCall(HostCallMessage("CMeterReset::ClearMemory", "ResetMtr(RI_MEMORY)"),
                      [&] { return SharedCom32()->ResetMtr(RI_MEMORY, &result); });
        // The result is kept so that the meter goes idle before either answer.
        const bool supported = CheckCallResult(result, false, "ResetMtr(RI_MEMORY)");
        SetMeterState(METER_IDLE);
        return supported ? S_OK : S_MTR_NOT_SUPPORTED;
    });
}

} // namespace velmeter
