#pragma once
// The converter program keeps freed memory for reuse from its start
// (platform::sys::KeepFreedMemoryForReuse). The benchmarks of the work it
// runs (the legacy logbook read and store, the conversion, the export) time
// that work as the converter's process does it, so including this header sets
// the same before anything is timed, in each new process of a first run too.
#include "platform/sys/ProcessMemory.h"

namespace beacon::bench {

inline const bool kConverterProcessMemory = (platform::sys::KeepFreedMemoryForReuse(), true);

} // namespace beacon::bench
