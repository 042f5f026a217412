/*
 * Lists the open descriptors of the process from /proc/self/fd, closes those from a given number
 * up, and picks out those that an exec would pass on.
 */
#include "platform/sys/Descriptors.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform::sys {

void CloseDescriptorsFrom(int first)
{
    if (::close_range(static_cast<unsigned>(first), ~0U, 0) == 0) return;
    // A kernel without close_range: close what the descriptor folder lists.
    for (int fd : OpenDescriptors())
        if (fd >= first) ::close(fd);
}

std::vector<int> OpenDescriptors()
{
    std::vector<int> open;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) return open;
    // Reading the folder takes a descriptor of its own, which is listed too but is closed before
    // the result is used.
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Only names that are a number to their last character count, which leaves out "." and
        // "..".
        if (end != entry->d_name && *end == '\0' && fd != own) open.push_back(static_cast<int>(fd));
    }
    ::closedir(folder);
    std::sort(open.begin(), open.end());
    return open;
}

std::vector<int> InheritableDescriptors()
{
    std::vector<int> inheritable;
    for (int fd : OpenDescriptors()) {
        const int flags = ::fcntl(fd, F_GETFD);
        // Negative flags mean that the number is no longer an open descriptor, so it is passed
        // over.
        if (flags >= 0 && !(flags & FD_CLOEXEC)) inheritable.push_back(fd);
    }
    return inheritable;
}

} // namespace platform::sys
