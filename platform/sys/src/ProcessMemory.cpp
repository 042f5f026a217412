/*
 * Reads this process's resident memory from /proc and tunes the allocator to hold on to freed
 * memory.
 */
#include "platform/sys/ProcessMemory.h"

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace platform::sys {

namespace {

// A field of the process's status ("VmRSS:   1234 kB") in bytes.
double StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtod(line.c_str() + prefix.size(), nullptr) * 1024;
    return 0;
}

} // namespace

void KeepFreedMemoryForReuse()
{
    // Blocks below this size come from the heap, where freeing can keep them for reuse; mapped
    // blocks go straight back to the system.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

double ResidentBytes() { return StatusBytes("VmRSS"); }

double PeakResidentBytes() { return StatusBytes("VmHWM"); }

// Writing 5 lowers VmHWM to the current resident size.
void ResetPeakResidentBytes() { std::ofstream("/proc/self/clear_refs") << "5"; }

} // namespace platform::sys
