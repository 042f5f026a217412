#include "platform/sys/ProcessMemory.h"

#include <malloc.h>

namespace platform::sys {

void KeepFreedMemoryForReuse()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

} // namespace platform::sys
