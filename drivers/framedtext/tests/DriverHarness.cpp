/*
 * Connects the tests' COM port to the simulated meter and stores driver values in the registry.
 * Create the bench first, so that the values go to its own registry.
 */
#include "drivers/framedtext/tests/DriverHarness.h"

#include <gtest/gtest.h>

#include "drivers/common/DriverRegistry.h"
#include "platform/registry/RegKey.h"

namespace beacon::framedtext {

MeterBench::MeterBench(const sim::MeterProfile& profile, sim::Line line) : meter(profile, line)
{
    testing::pointComAt(kTestPort, meter.devicePath(), line == sim::Line::Memory);
}

// ASSERT_EQ leaves only this function; the calling test records the failure and runs on.
void putDriverValue(const std::string& subKey, const std::string& name, uint32_t value)
{
    const std::string key = subKey.empty() ? drivers::kDriversKey : std::string(drivers::kDriversKey) + "\\" + subKey;
    ASSERT_EQ(platform::registry::RegPutDword(HKEY_LOCAL_MACHINE, key, name, value), ERROR_SUCCESS) << key;
}

} // namespace beacon::framedtext
