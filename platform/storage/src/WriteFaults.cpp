/*
 * Keeps one process-wide hook that can make write steps fail; with none set they go on.
 * ScopedWriteFault puts the earlier hook back, so nested scopes must end in reverse order.
 */
#include "platform/storage/WriteFaults.h"

#include <mutex>

namespace platform::storage {

namespace {

std::mutex faultMutex;

WriteFault& FaultSlot()
{
    static WriteFault fault;
    return fault;
}

WriteFault CurrentFault()
{
    std::lock_guard lock(faultMutex);
    // The copy is made under the lock, so replacing the hook leaves a running call alone.
    return FaultSlot();
}

} // namespace

void SetWriteFault(WriteFault fault)
{
    std::lock_guard lock(faultMutex);
    FaultSlot() = std::move(fault);
}

HRESULT InjectedWriteFault(WriteStep step, const std::string& element)
{
    // Called outside the lock, so a fault may keep its own state.
    const WriteFault fault = CurrentFault();
    return fault ? fault(step, element) : S_OK;
}

ScopedWriteFault::ScopedWriteFault(WriteFault fault) : previous_(CurrentFault()) { SetWriteFault(std::move(fault)); }

ScopedWriteFault::~ScopedWriteFault() { SetWriteFault(std::move(previous_)); }

} // namespace platform::storage
