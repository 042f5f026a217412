#include "app/patient/AutoImportJournal.h"

#include "app/patient/LedgerTexts.h"

#include "platform/sys/FileFaults.h"
#include "platform/sys/Files.h"
#include "platform/sys/LeftFiles.h"
#include "platform/sys/WinError.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kGenerationLength = 32;

long Failure(int why) { return static_cast<long>(platform::sys::Win32ErrorFromErrno(why)); }

// The head that names `generation`, or the generation a head names ("" none).
std::string HeadOf(const std::string& generation) { return std::string(AutoImportJournal::kHead) + ' ' + generation; }

std::string GenerationIn(std::string_view head)
{
    const std::string_view words = AutoImportJournal::kHead;
    if (head.size() != words.size() + 1 + kGenerationLength || head.substr(0, words.size()) != words ||
        head[words.size()] != ' ')
        return {};
    const std::string_view generation = head.substr(words.size() + 1);
    return ledger_text::IsHex(generation) ? std::string(generation) : std::string();
}

long NewGeneration(std::string& generation)
{
    unsigned char random[kGenerationLength / 2];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return Failure(errno);
    generation.clear();
    for (unsigned char byte : random) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        generation += hex;
    }
    return ERROR_SUCCESS;
}

// Reads `size` bytes of `fd` from `at`; false when fewer are there.
bool ReadAt(int fd, std::string& data, std::size_t size, std::uint64_t at)
{
    data.assign(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, data.data() + got, size - got, static_cast<off_t>(at + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// The error the file-fault seam gives the journal's write or flush at `path`, as an errno-based code.
long Injected(const std::string& path)
{
    return static_cast<long>(platform::sys::InjectedFileFault(platform::sys::FileOperation::Write, path));
}

// Appends `lines` to the open journal `path` that was read up to `size`,
// first cutting away what an append that did not end left after it. The
// write and the flush each ask the file-fault seam first.
long AppendTo(int fd, const std::string& path, const std::string& lines, unsigned long device, unsigned long inode,
              std::uint64_t size, bool flushLater)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0) return Failure(errno);
    // Replaced or cut shorter since it was read (under the lock): not the journal read.
    if (info.st_dev != device || info.st_ino != inode || static_cast<std::uint64_t>(info.st_size) < size)
        return ERROR_INVALID_DATA;
    // A line left without end is cut away, never ended by this append.
    if (static_cast<std::uint64_t>(info.st_size) > size && ::ftruncate(fd, static_cast<off_t>(size)) != 0)
        return Failure(errno);
    if (const long injected = Injected(path)) return injected;
    for (std::size_t put = 0; put < lines.size();) {
        const ssize_t n = ::pwrite(fd, lines.data() + put, lines.size() - put, static_cast<off_t>(size + put));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Failure(n < 0 ? errno : EIO);
        put += static_cast<std::size_t>(n);
    }
    if (flushLater) return ERROR_SUCCESS;
    if (const long injected = Injected(path)) return injected;
    return ::fdatasync(fd) != 0 ? Failure(errno) : ERROR_SUCCESS;
}

} // namespace

long AutoImportJournal::Read(const std::string& path, Found& found)
{
    found = {};
    const State before = read_;
    read_ = {};
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) return Failure(errno);
        found.missing = true;
        return ERROR_SUCCESS;
    }
    // A link or anything but a file is not read: it may lead anywhere.
    if (!S_ISREG(info.st_mode)) return ERROR_ACCESS_DENIED;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return Failure(errno);
    const long read = ReadOpen(fd, before, found);
    ::close(fd);
    return read;
}

long AutoImportJournal::ReadOpen(int fd, const State& before, Found& found)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return ERROR_ACCESS_DENIED;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // Only the file read before, of the generation read, and not cut
    // shorter, is read from where the last read ended.
    std::string head;
    const bool since = before.open && !before.head.empty() && before.device == info.st_dev &&
                       before.inode == info.st_ino && size >= before.size &&
                       ReadAt(fd, head, before.head.size() + 1, 0) && head == before.head + '\n';
    const std::uint64_t from = since ? before.size : 0;
    std::string data;
    if (!ReadAt(fd, data, static_cast<std::size_t>(size - from), from)) return ERROR_INVALID_DATA;
    // Emptied: not a record of nothing taken.
    if (!since && size == 0) return ERROR_INVALID_DATA;
    read_ = since ? before : State{};
    read_.device = static_cast<unsigned long>(info.st_dev);
    read_.inode = static_cast<unsigned long>(info.st_ino);
    found.whole = !since;
    std::size_t at = 0;
    for (std::size_t end; (end = data.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string_view line = std::string_view(data).substr(at, end - at);
        if (!since && read_.lines++ == 0) {
            // The head: naming a generation, or of the older form.
            const std::string generation = GenerationIn(line);
            if (!generation.empty()) read_.head = HeadOf(generation);
            if (!generation.empty() || line == kHead) continue;
        } else if (since) {
            ++read_.lines;
        }
        found.texts.push_back(ledger_text::FromLine(line));
    }
    // A last line without end is not read: its append did not end.
    read_.size = from + at;
    read_.open = true;
    return ERROR_SUCCESS;
}

long AutoImportJournal::Append(const std::string& path, const std::vector<std::string>& texts, bool flushLater)
{
    if (!Appendable()) return ERROR_INVALID_DATA;
    std::string lines;
    for (const std::string& text : texts) lines += ledger_text::AsLine(text);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return Failure(errno);
    const long appended = AppendTo(fd, path, lines, read_.device, read_.inode, read_.size, flushLater);
    ::close(fd);
    if (appended != ERROR_SUCCESS) return appended;
    read_.size += lines.size();
    read_.lines += texts.size();
    return ERROR_SUCCESS;
}

long AutoImportJournal::WriteAnew(const std::string& path, const std::vector<std::string>& texts)
{
    std::string generation;
    if (const long drawn = NewGeneration(generation)) return drawn;
    const std::string head = HeadOf(generation);
    std::string lines = ledger_text::AsLine(head);
    for (const std::string& text : texts) lines += ledger_text::AsLine(text);
    read_ = {};
    if (const long injected = Injected(path)) return injected;
    if (const DWORD written = platform::sys::WriteFileAtomically(path, lines)) return static_cast<long>(written);
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return Failure(errno);
    read_ = {static_cast<unsigned long>(info.st_dev), static_cast<unsigned long>(info.st_ino),
             static_cast<std::uint64_t>(lines.size()), texts.size() + 1, head, true};
    return ERROR_SUCCESS;
}

void AutoImportJournal::RemoveLeftovers(const std::vector<std::string>& targets)
{
    if (targets.empty()) return;
    const std::size_t slash = targets[0].rfind('/');
    const std::string folder = slash == std::string::npos ? "./" : targets[0].substr(0, slash + 1);
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return;
    std::vector<std::string> left;
    while (const dirent* entry = ::readdir(listing))
        for (const std::string& target : targets)
            if (platform::sys::AtomicWriteTemporaryWriter(target.substr(target.rfind('/') + 1), entry->d_name) != 0)
                left.emplace_back(entry->d_name);
    ::closedir(listing);
    for (const std::string& name : left) {
        const std::string path = folder + name;
        if (struct stat info {}; ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
    }
}
