/*
 * Lets file operations be made to fail, and the answer about free disk space be replaced, for the
 * length of a scope. InjectedFileFault and InjectedFreeDiskSpace consult two process-wide slots;
 * the scoped types fill a slot and put back what it held before. Both slots are guarded by
 * faultMutex.
 */
#include "platform/sys/FileFaults.h"

#include <memory>
#include <mutex>

namespace platform::sys {

namespace {

std::mutex faultMutex;

FileFault& FaultSlot()
{
    static FileFault fault;
    return fault;
}

std::optional<FreeDiskSpace>& FreeSpaceSlot()
{
    static std::optional<FreeDiskSpace> answer;
    return answer;
}

void SetFreeDiskSpace(std::optional<FreeDiskSpace> answer)
{
    std::lock_guard lock(faultMutex);
    FreeSpaceSlot() = answer;
}

FileFault CurrentFault()
{
    std::lock_guard lock(faultMutex);
    return FaultSlot();
}

} // namespace

void SetFileFault(FileFault fault)
{
    std::lock_guard lock(faultMutex);
    FaultSlot() = std::move(fault);
}

DWORD InjectedFileFault(FileOperation operation, const std::string& from, const std::string& to)
{
    // Called outside the lock, so a fault may itself look at files.
    const FileFault fault = CurrentFault();
    // An empty function means that no fault is set, and the operation goes ahead.
    return fault ? fault(operation, from, to) : ERROR_SUCCESS;
}

// previous_ is initialized before the body runs, so it holds the outer fault. Nested scopes have
// to end innermost first for each to restore the right one.
ScopedFileFault::ScopedFileFault(FileFault fault) : previous_(CurrentFault()) { SetFileFault(std::move(fault)); }

ScopedFileFault::~ScopedFileFault() { SetFileFault(std::move(previous_)); }

// An empty result means that no answer has been put in place of the real one.
std::optional<FreeDiskSpace> InjectedFreeDiskSpace()
{
    std::lock_guard lock(faultMutex);
    return FreeSpaceSlot();
}

ScopedFreeDiskSpace::ScopedFreeDiskSpace(FreeDiskSpace answer) : previous_(InjectedFreeDiskSpace())
{
    SetFreeDiskSpace(answer);
}

ScopedFreeDiskSpace::~ScopedFreeDiskSpace() { SetFreeDiskSpace(previous_); }

} // namespace platform::sys
