#pragma once
// How the C library's allocator of the whole process behaves: a program's
// own choice, made once at its start, never by a library it loads.

namespace platform::sys {

// For a program that reads and writes large tables again and again: memory
// given back to the C library stays with the process (up to 256 MiB) for the
// next read or write, instead of coming again as fresh pages, each a fault;
// blocks up to 32 MiB come from that reused memory.
void KeepFreedMemoryForReuse();

// The process's resident memory now, and the most it has held since it
// started or since ResetPeakResidentBytes, in bytes; 0 where the system
// does not tell.
double ResidentBytes();
double PeakResidentBytes();
// Starts the peak over from what the process holds now (for a measure of
// what one step of work adds to it).
void ResetPeakResidentBytes();

} // namespace platform::sys
