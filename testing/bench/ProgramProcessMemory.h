#pragma once
// The programs keep freed memory for reuse from their start
// (platform::sys::KeepFreedMemoryForReuse): the main program, whose reports
// read and paint their whole range at every showing, and the converter. The
// benchmarks of the work they run (report showings, the legacy logbook read
// and store, the conversion, the export) time that work as the program's
// process does it, so including this header sets the same before anything is
// timed, in each new process of a first run too.
#include "platform/sys/ProcessMemory.h"

namespace beacon::bench {

inline const bool kProgramProcessMemory = (platform::sys::KeepFreedMemoryForReuse(), true);

} // namespace beacon::bench
