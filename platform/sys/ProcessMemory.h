#pragma once
// How the C library's allocator of the whole process behaves: a program's
// own choice, made once at its start, never by a library it loads.

namespace platform::sys {

// For a program that reads and writes large tables again and again: memory
// given back to the C library stays with the process (up to 256 MiB) for the
// next read or write, instead of coming again as fresh pages, each a fault;
// blocks up to 32 MiB come from that reused memory.
void KeepFreedMemoryForReuse();

} // namespace platform::sys
