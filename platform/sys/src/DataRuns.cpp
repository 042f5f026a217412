/*
 * Walks the stretches of a file that hold data, passing over its holes, and tells whether a block
 * of bytes is all zeros.
 */
#include "platform/sys/DataRuns.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace platform::sys {

int ForEachDataRun(int fd, off_t size, const std::function<int(off_t from, off_t to)>& each)
{
    return ForEachDataRun(fd, 0, size, each);
}

// Returns 0, an errno value, or the first nonzero result of the callback, which ends the walk.
// lseek moves the descriptor's own offset, so a callback cannot rely on that offset.
int ForEachDataRun(int fd, off_t from, off_t end, const std::function<int(off_t from, off_t to)>& each)
{
    for (off_t at = from; at < end;) {
        off_t data = ::lseek(fd, at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) return 0; // only a hole is left
            if (errno != EINVAL) return errno;
            data = at; // a file system that cannot tell holes: everything is data
        }
        if (data >= end) return 0;
        off_t hole = ::lseek(fd, data, SEEK_HOLE);
        // A run is cut at the end asked for; where no hole can be found, the rest counts as one
        // run.
        if (hole < 0 || hole > end) hole = end;
        if (const int result = each(data, hole)) return result;
        at = hole;
    }
    return 0;
}

bool IsAllZero(const char* bytes, std::size_t count)
{
    // Comparing the block with itself shifted by one byte shows each byte equal to the next, so a
    // first byte of zero makes them all zero.
    return count == 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, count - 1) == 0);
}

} // namespace platform::sys
