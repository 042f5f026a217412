#pragma once
// What the host's tests set up before a driver is looked for: the installed
// drivers' registry entries and a COM port backed by an in-memory line whose
// far end plays the meter.
#include <cstdlib>
#include <memory>
#include <string>

#include "TMeterList.h"
#include "platform/registry/RegKey.h"
#include "platform/serial/MemoryPorts.h"

namespace velcom32::testsupport {

// Lists `driver` under `meter` in the installed drivers' key.
inline void Register(const std::string& meter, const std::string& driver, DWORD sortOrder)
{
    const std::string key = std::string(kDriverListKey) + "\\" + meter;
    platform::registry::RegPutString(HKEY_LOCAL_MACHINE, key, "Driver", driver);
    platform::registry::RegPutDword(HKEY_LOCAL_MACHINE, key, "SortOrder", sortOrder);
}

// Makes COM7 an in-memory line published as `name`; returns the meter's end.
inline std::unique_ptr<platform::serial::MemoryLink> PublishPort7(const std::string& name)
{
    auto [hostSide, meterSide] =
        platform::serial::MemoryLink::makePair(std::make_shared<platform::serial::VirtualClock>());
    platform::serial::MemoryPorts::publish(name, std::move(hostSide));
    ::setenv("BEACON_COM7", ("memory:" + name).c_str(), 1);
    return std::move(meterSide);
}

} // namespace velcom32::testsupport
