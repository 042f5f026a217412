#include "platform/storage/ReadFaults.h"

#include <mutex>

namespace platform::storage {

namespace {

std::mutex openFaultMutex;
OpenFault openFault;

OpenFault Exchange(OpenFault fault)
{
    std::lock_guard lock(openFaultMutex);
    std::swap(openFault, fault);
    return fault;
}

} // namespace

HRESULT InjectedOpenFault(ElementKind kind, const std::string& name)
{
    OpenFault fault;
    {
        std::lock_guard lock(openFaultMutex);
        fault = openFault;
    }
    // Called outside the lock, so a fault may keep its own state.
    return fault ? fault(kind, name) : S_OK;
}

ScopedOpenFault::ScopedOpenFault(OpenFault fault) : previous_(Exchange(std::move(fault))) {}

ScopedOpenFault::~ScopedOpenFault() { Exchange(std::move(previous_)); }

} // namespace platform::storage
