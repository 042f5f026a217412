#pragma once
// A compound file made to claim a huge allocation table it does not hold:
// sectors listing table sectors, every one listed as free, are appended
// and counted by the header, and the file is then stretched by a hole to
// the size it claims. Each listing sector stands for a sector's worth of
// free table sectors, each a sector's worth of free links: what a reader
// that holds free table sectors as links pays for, and the file does not.
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace beacon::testing {

// Appends `lists` such sectors to the compound file at `path` (whose table
// is listed by the header alone) and sets its size to `claimedBytes`.
// Answers false when the file is of another shape or cannot be written.
inline bool AppendFreeTableLists(const std::string& path, std::uint32_t lists, off_t claimedBytes)
{
    const auto put = [](unsigned char* at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
    };
    const auto get = [](const unsigned char* at, int bytes) {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint32_t>(at[i]) << (8 * i);
        return value;
    };
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char header[512];
    struct stat info {};
    bool done = ::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) && ::fstat(fd, &info) == 0;
    const unsigned shift = get(header + 0x1E, 2);
    constexpr std::uint32_t headerSlots = 109;
    done = done && (shift == 9 || shift == 12) && get(header + 0x2C, 4) <= headerSlots && get(header + 0x48, 4) == 0;
    if (done) {
        const off_t sector = off_t{1} << shift;
        const off_t firstAt = sector < 512 ? 512 : sector;
        const auto first = static_cast<std::uint32_t>((info.st_size - firstAt + sector - 1) / sector);
        const std::uint32_t perList = static_cast<std::uint32_t>(sector / 4) - 1;
        put(header + 0x2C, headerSlots + lists * perList);
        put(header + 0x44, first);
        put(header + 0x48, lists);
        std::string list(static_cast<std::size_t>(sector), '\xFF');
        for (std::uint32_t l = 0; done && l < lists; ++l) {
            put(reinterpret_cast<unsigned char*>(list.data()) + sector - 4, l + 1 < lists ? first + l + 1 : 0xFFFFFFFE);
            const off_t at = firstAt + off_t{first + l} * sector;
            done = ::pwrite(fd, list.data(), list.size(), at) == static_cast<ssize_t>(list.size());
        }
        done = done && ::pwrite(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
               ::ftruncate(fd, claimedBytes) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace beacon::testing
