#include "app/patient/FileDigest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/storage/CompoundFileCheck.h"
#include "platform/sys/DataRuns.h"

namespace file_digest {
namespace {

// Blocks of this many bytes, at offsets that are multiples of it, are the
// unit in which runs of zeros are told apart.
constexpr off_t kBlockBytes = off_t{1} << 20;
// Ends the first pass of a file digested by its runs.
constexpr int kByRuns = -1;
// Begins what the second pass hashes. A file whose bytes begin so is
// digested by the second pass too, so the first pass never hashes bytes
// that the second could: the two forms cannot meet.
constexpr char kRunsTag[] = "beacon digest of zero runs 1";

// Hands the file's blocks in order to `each(bytes, count, zeroBlocks)`:
// either `count` bytes of one block (the last may be shorter), or, with
// `bytes` null, `zeroBlocks` whole blocks of zeros in a row. The holes the
// file system reports are never read, whatever their length; a block read
// and found to be zeros counts as such too. Returns 0, the errno, or what
// `each` returned to end the walk.
int ForEachBlock(int fd, off_t size, const std::function<int(const char*, std::size_t, std::uint64_t)>& each)
{
    std::vector<char> block(static_cast<std::size_t>(kBlockBytes));
    off_t at = 0;           // the bytes before are handed on or in `block`
    std::size_t filled = 0; // of `block`, which starts at at - filled
    const auto handOn = [&]() -> int {
        const char* bytes = block.data();
        const int result = filled == static_cast<std::size_t>(kBlockBytes) && platform::sys::IsAllZero(bytes, filled) ? each(nullptr, 0, 1)
                                                                                                      : each(bytes, filled, 0);
        filled = 0;
        return result;
    };
    // Zeros up to `to`: whole blocks counted, never read.
    const auto zerosTo = [&](off_t to) -> int {
        while (at < to) {
            if (filled == 0 && to - at >= kBlockBytes) {
                const off_t whole = (to - at) / kBlockBytes;
                if (const int result = each(nullptr, 0, static_cast<std::uint64_t>(whole))) return result;
                at += whole * kBlockBytes;
                continue;
            }
            const std::size_t take = static_cast<std::size_t>(std::min<off_t>(to - at, kBlockBytes - static_cast<off_t>(filled)));
            std::memset(block.data() + filled, 0, take);
            filled += take;
            at += static_cast<off_t>(take);
            if (filled == static_cast<std::size_t>(kBlockBytes))
                if (const int result = handOn()) return result;
        }
        return 0;
    };
    const int walked = platform::sys::ForEachDataRun(fd, size, [&](off_t from, off_t to) -> int {
        if (const int result = zerosTo(from)) return result;
        while (at < to) {
            const std::size_t want = static_cast<std::size_t>(std::min<off_t>(to - at, kBlockBytes - static_cast<off_t>(filled)));
            const ssize_t got = ::pread(fd, block.data() + filled, want, at);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return errno;
            if (got == 0) return EIO; // cut while read
            filled += static_cast<std::size_t>(got);
            at += got;
            if (filled == static_cast<std::size_t>(kBlockBytes))
                if (const int result = handOn()) return result;
        }
        return 0;
    });
    if (walked != 0) return walked;
    if (const int result = zerosTo(size)) return result;
    return filled > 0 ? handOn() : 0;
}

std::string Hex(const QCryptographicHash& hash) { return hash.result().toHex().toStdString(); }

} // namespace

std::string OfBytes(std::string_view bytes)
{
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::string OfFile(const std::string& path)
{
    // Never waits: a pipe or device put in the file's place is no file to read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return {};
    std::string digest = OfDescriptor(fd);
    ::close(fd);
    return digest;
}

std::string OfCompoundFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return {};
    std::string digest = platform::storage::CheckCompoundFile(fd) == S_OK ? OfDescriptor(fd) : std::string();
    ::close(fd);
    return digest;
}

std::string OfDescriptor(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return {};
    // A file without a whole block of zeros: the digest of its bytes. One
    // whose holes hold such a block is known without reading it.
    QCryptographicHash bytes(QCryptographicHash::Sha256);
    off_t dataEnd = 0;
    const auto holdsBlock = [](off_t from, off_t to) { return (from + kBlockBytes - 1) / kBlockBytes * kBlockBytes + kBlockBytes <= to; };
    int holes = platform::sys::ForEachDataRun(fd, info.st_size, [&](off_t from, off_t to) {
        if (holdsBlock(dataEnd, from)) return kByRuns;
        dataEnd = to;
        return 0;
    });
    if (holes == 0 && holdsBlock(dataEnd, info.st_size)) holes = kByRuns;
    bool first = true;
    const int plain = holes != 0 ? holes : ForEachBlock(fd, info.st_size, [&](const char* data, std::size_t count, std::uint64_t) {
        if (!data) return kByRuns;
        if (first && count >= sizeof kRunsTag && std::memcmp(data, kRunsTag, sizeof kRunsTag) == 0) return kByRuns;
        first = false;
        bytes.addData(QByteArrayView(data, static_cast<qsizetype>(count)));
        return 0;
    });
    if (plain == 0) return Hex(bytes);
    if (plain != kByRuns) return {};
    // One with such blocks (a sparse file's holes, most often), or that
    // begins with the tag: each run of them is hashed as its length, so the
    // digest costs what the file holds.
    QCryptographicHash runs(QCryptographicHash::Sha256);
    runs.addData(QByteArrayView(kRunsTag, sizeof kRunsTag));
    std::uint64_t zeroBlocks = 0;
    const auto endRun = [&] {
        if (zeroBlocks == 0) return;
        unsigned char mark[9] = {'Z'};
        for (int i = 0; i < 8; ++i) mark[1 + i] = static_cast<unsigned char>(zeroBlocks >> (8 * i));
        runs.addData(QByteArrayView(reinterpret_cast<const char*>(mark), sizeof mark));
        zeroBlocks = 0;
    };
    const int walked = ForEachBlock(fd, info.st_size, [&](const char* data, std::size_t count, std::uint64_t zeros) {
        if (!data) {
            zeroBlocks += zeros;
            return 0;
        }
        endRun();
        runs.addData(QByteArrayView("D", 1));
        runs.addData(QByteArrayView(data, static_cast<qsizetype>(count)));
        return 0;
    });
    if (walked != 0) return {};
    endRun();
    return Hex(runs);
}

} // namespace file_digest
