/*
 * Turns two settings of a meter into connect option bits: the infrared adapter is used unless its
 * setting is 0, and acceleration only if the driver offers it and its setting is not 0.
 */
#include "drivers/framedtext/ConnectOptions.h"

#include "drivers/common/DriverRegistry.h"
#include "drivers/framedtext/MeterConnection.h"

namespace beacon::framedtext {

uint32_t registryConnectOptions(const std::string& meterName, bool offersAcceleration)
{
    uint32_t options = 0;
    if (drivers::meterSetting(meterName, "Tekram", 1) != 0) options |= kOptInfraredAdapter;
    if (offersAcceleration && drivers::meterSetting(meterName, "Accelerate", 0) != 0) options |= kOptAccelerate;
    return options;
}

} // namespace beacon::framedtext
