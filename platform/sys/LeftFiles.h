#pragma once
// Temporary files a writer that ended left behind. Writers name their
// temporary files after their process (WriteFileAtomically's
// "<target>.tmp<process>_<n>", a table commit's "<table>.new<process>"); a
// file whose writer is gone is never finished by anyone and may go.
#include <chrono>
#include <string>

namespace platform::sys {

// The moment the process `pid` began (clock ticks after boot), which tells
// it from a later process given the same number; 0 when there is none (or
// only what is left of one that ended, not yet reaped).
unsigned long long ProcessStartTime(long pid);

// Whether the process `pid` (begun at `start`, when not 0) still runs;
// where processes cannot be seen, every one is taken as running.
bool ProcessRunning(long pid, unsigned long long start = 0);

// A process number written in a file name; 0 for text no process can have.
long ProcessNumberIn(const std::string& digits);

// Whether the file at `path`, a temporary file of the process `writer`, was
// left behind: the writer is not running and the file has lain unchanged
// for `lain` at least. Where a process of another computer sharing the
// folder may be writing, its number means nothing here: only a file left a
// while counts then.
bool LeftByEndedWriter(const std::string& path, long writer, std::chrono::seconds lain);

// The process that wrote `name` (a name in the folder of the file
// `targetName`) when it is one of WriteFileAtomically's temporary files for
// that file; 0 otherwise.
long AtomicWriteTemporaryWriter(const std::string& targetName, const std::string& name);

// Removes the temporary files of WriteFileAtomically for `target` that ended
// writers left beside it (as LeftByEndedWriter tells).
void RemoveLeftTemporaries(const std::string& target, std::chrono::seconds lain);

} // namespace platform::sys
