#pragma once
// The stretches of a file that hold data, as its file system reports them:
// the holes of a sparse file are skipped without being read, so what walks
// a file through them costs what the file holds, not what its size says.
// A file system that reports no holes (ramfs, NFSv3, some FUSE shares)
// gives the whole file as one stretch of data.
#include <cstddef>
#include <functional>
#include <sys/types.h>

namespace platform::sys {

// Calls `each(from, to)` for every stretch [from, to) of data of the file
// open as `fd`, up to `size` bytes, in order. Returns 0, the errno of a
// failed look-up, or the first nonzero value `each` returns (which ends the walk).
int ForEachDataRun(int fd, off_t size, const std::function<int(off_t from, off_t to)>& each);
// The same over bytes [from, to) alone: the stretches are cut to that range.
int ForEachDataRun(int fd, off_t from, off_t to, const std::function<int(off_t from, off_t to)>& each);

// Whether `count` bytes are all zero: what a walk need not keep or hash.
bool IsAllZero(const char* bytes, std::size_t count);

} // namespace platform::sys
