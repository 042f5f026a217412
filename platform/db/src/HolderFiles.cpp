#include "platform/db/src/HolderFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/db/ShareRetry.h"
#include "platform/sys/FileFaults.h"
#include "platform/sys/FileModes.h"
#include "platform/sys/Files.h"

namespace platform::db::detail {

namespace {

using platform::sys::FileOperation;

// The errno the file seam fails `operation` with; 0 lets it run.
int seamError(FileOperation operation, const std::string& from, const std::string& to = {})
{
    return platform::sys::ErrnoFromWin32Error(platform::sys::InjectedFileFault(operation, from, to));
}

bool diskFull(int err) { return err == ENOSPC || err == EDQUOT; }

// Writes `text` whole to `fd`, the file `name`, asking the seam before each
// write; 0 or the errno. A write that takes nothing more has no room for it.
int writeWhole(int fd, const std::string& name, const std::string& text)
{
    for (std::size_t at = 0; at < text.size();) {
        if (const int err = seamError(FileOperation::Write, name)) return err;
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        at += static_cast<std::size_t>(n);
    }
    return 0;
}

// Makes the file `name` (O_EXCL) and writes `text` into it, synced; on a
// full disk it is left empty (`whole` false). `fd` stays open on success.
int writeNew(const std::string& name, const std::string& text, mode_t mode, int& fd, bool& whole)
{
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return errno;
    // Readable by whoever may open the database, whatever the umask; a file
    // system that keeps no modes lets everyone read it already.
    if (::fchmod(fd, mode) != 0 && !platform::sys::FileSystemKeepsNone(errno)) return errno;
    int err = writeWhole(fd, name, text);
    if (err == 0) err = seamError(FileOperation::Write, name); // its flush
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    whole = err == 0;
    if (whole) return 0;
    if (!diskFull(err)) return err;
    // No room for its content: an empty file, which needs none.
    if (::ftruncate(fd, 0) != 0 || ::fsync(fd) != 0) return errno;
    return 0;
}

MadeRecord failed(MadeRecord made, int err, const char* step)
{
    if (made.file >= 0) ::close(made.file);
    made.file = -1;
    made.outcome = MadeRecord::Outcome::Failed;
    made.error = err;
    made.step = step;
    return made;
}

// The record made under its own name, for a file system without hard
// links. The name it was first made under, `first` (whole, or empty on a
// full disk), stays beside it until the record holds its content, and is
// made last before the record is made: whatever a cut or a crash leaves of
// a record without content, a name beside it tells whose it is (makerOf).
MadeRecord makeInPlace(const std::filesystem::path& record, const std::string& text, mode_t mode,
                       const std::string& first)
{
    MadeRecord made;
    if (const int err = syncFolderOf(record)) {
        ::unlink(first.c_str());
        return failed(made, err, "put in place");
    }
    int err = writeNew(record.string(), text, mode, made.file, made.whole);
    if (err == EEXIST && made.file < 0) {
        // Another's: this claim's first name goes for good before the record
        // is read, since one left would tell that record, should it be
        // without content, as this process's.
        ::unlink(first.c_str());
        (void)syncFolderOf(record);
        made.outcome = MadeRecord::Outcome::Taken;
        return made;
    }
    if (made.file < 0) {
        ::unlink(first.c_str());
        return failed(made, err, "made");
    }
    if (err != 0) {
        // The record before the name that tells whose it is.
        ::unlink(record.c_str());
        ::unlink(first.c_str());
        return failed(made, err, "written");
    }
    if (made.whole) {
        ::close(made.file);
        made.file = -1;
        removeFile(first);
    } else {
        made.madeAs = first;
    }
    made.outcome = MadeRecord::Outcome::Placed;
    return made;
}

// A record moved aside put back by its name on a medium without hard
// links: never over one that took its place meanwhile. Where the medium
// cannot rename without replacing, the name is looked at first.
void putBackWithoutLinks(const std::filesystem::path& aside, const std::filesystem::path& record)
{
    if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, record.c_str(), RENAME_NOREPLACE) == 0) return;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return;
    struct stat st {};
    if (::lstat(record.c_str(), &st) != 0 && errno == ENOENT) (void)::rename(aside.c_str(), record.c_str());
}

} // namespace

std::string newToken()
{
    std::random_device device;
    std::string token;
    char hex[9];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(device()));
        token += hex;
    }
    return token;
}

mode_t modeBeside(const std::filesystem::path& lockFile)
{
    struct stat st {};
    if (::stat(lockFile.c_str(), &st) != 0) return 0644;
    return S_IRUSR | S_IWUSR | (st.st_mode & (S_IRGRP | S_IROTH));
}

MadeRecord makeRecord(const std::filesystem::path& record, const HolderRecord& mine, mode_t mode)
{
    MadeRecord made;
    const std::string text = mine.text();
    const std::string temp = record.string() + kMadeInfix + mine.nameMark();
    int err = writeNew(temp, text, mode, made.file, made.whole);
    if (made.file < 0) return failed(made, err, "made");
    const auto undo = [&](int cause, const char* step) {
        ::unlink(temp.c_str());
        return failed(made, cause, step);
    };
    if (err != 0) return undo(err, "written");
    if ((err = seamError(FileOperation::Copy, temp, record.string())) != 0) return undo(err, "put in place");
    if (::link(temp.c_str(), record.c_str()) != 0) {
        err = errno;
        if (err == EEXIST) {
            undo(err, "put in place");
            made.outcome = MadeRecord::Outcome::Taken;
            return made;
        }
        if (!platform::sys::FileSystemKeepsNone(err)) return undo(err, "put in place");
        if (made.file >= 0) ::close(made.file);
        return makeInPlace(record, text, mode, temp);
    }
    if (made.whole) {
        ::close(made.file);
        made.file = -1;
        // Its first name goes; one left (refused, or a cut) is settled by the next claim here.
        removeFile(temp);
    } else {
        made.madeAs = temp;
    }
    // The folder is not synced: a cut that loses the record's name leaves
    // nothing that stops a start, and the record, whole on disk before it
    // took its name, is never found without its content.
    made.outcome = MadeRecord::Outcome::Placed;
    return made;
}

namespace {

int readRecordOnce(const std::filesystem::path& path, std::string& text, std::int64_t* changedUtc, struct stat* info,
                   std::int64_t* bornUtc)
{
    text.clear();
    // Never waits for a writer: a pipe or device put in its place is refused, not read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISREG(st.st_mode) || st.st_mode == 0 ? errno : EINVAL;
        ::close(fd);
        return err ? err : EIO;
    }
    if (changedUtc) *changedUtc = st.st_mtime;
    if (info) *info = st;
    if (bornUtc) {
        struct statx born {};
        *bornUtc = ::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &born) == 0 && (born.stx_mask & STATX_BTIME)
                       ? born.stx_btime.tv_sec
                       : 0;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return err;
        }
        if (n == 0 || text.size() > 65536) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return 0;
}

} // namespace

int readRecord(const std::filesystem::path& path, std::string& text, std::int64_t* changedUtc, struct stat* info,
               std::int64_t* bornUtc)
{
    const int err = readRecordOnce(path, text, changedUtc, info, bornUtc);
    // A handle the share's client dropped between its open and its read:
    // the record is read again on one opened anew.
    if (!handleDropped(err)) return err;
    return readRecordOnce(path, text, changedUtc, info, bornUtc);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

Whose whoseWithoutContent(const std::filesystem::path& record, const std::filesystem::path& path, int fd,
                          const std::filesystem::path& madeAs)
{
    struct stat there {}, own {}, second {};
    if (::lstat(path.c_str(), &there) != 0) return errno == ENOENT ? Whose::Another : Whose::Unsure;
    // A handle the share's client no longer answers (a share mounted anew) tells no identity.
    if (::fstat(fd, &own) == 0 && sameFile(there, own)) return Whose::Own;
    if (!S_ISREG(there.st_mode) || there.st_size != 0) return Whose::Another;
    if (::lstat(madeAs.c_str(), &second) != 0) return errno == ENOENT ? Whose::Another : Whose::Unsure;
    for (const std::string& name : namesBeside(record, kMadeInfix))
        if (name != madeAs.filename().string()) return Whose::Unsure;
    return Whose::Own;
}

std::optional<HolderRecord> makerOf(const std::filesystem::path& record, const struct stat& info,
                                    const std::function<bool(const HolderRecord&)>& ended)
{
    const std::string prefix = record.filename().string() + kMadeInfix;
    std::vector<HolderRecord> named;
    for (const std::string& name : namesBeside(record, kMadeInfix)) {
        const auto maker = HolderRecord::fromNameMark(std::string_view(name).substr(prefix.size()));
        if (info.st_nlink < 2) {
            if (maker) named.push_back(*maker);
            continue;
        }
        struct stat st {};
        if (::lstat((record.parent_path() / name).c_str(), &st) == 0 && sameFile(st, info)) return maker;
    }
    if (info.st_nlink >= 2) return std::nullopt;
    // Made in place: its maker keeps the name it was first made under beside
    // it until it holds its content, so it is one of those named there.
    // Where they name several, one that has not ended is told: nothing
    // another may be making is taken for a leftover.
    for (const HolderRecord& maker : named)
        if (!ended(maker)) return maker;
    if (!named.empty()) return named.front();
    return std::nullopt;
}

int removeIfOurs(const std::filesystem::path& record, const std::function<int(const std::filesystem::path&)>& whose)
{
    const std::filesystem::path aside = record.string() + kGoneInfix + newToken();
    // Asked as a rename of a file of its own is (a write naming its target).
    if (const int err = seamError(FileOperation::Write, record.string(), aside.string())) return err;
    if (::rename(record.c_str(), aside.c_str()) != 0) return errno == ENOENT ? 0 : errno;
    // Whose it is is read from it: a read that fails tells nothing, and the
    // record goes back with the failure as the answer, never as another's.
    int verdict = seamError(FileOperation::Read, aside.string());
    if (verdict == 0) verdict = whose(aside);
    if (verdict == 0) {
        if (const int err = seamError(FileOperation::Delete, aside.string())) return err;
        return ::unlink(aside.c_str()) == 0 || errno == ENOENT ? 0 : errno;
    }
    // Another's record: back in its place unless yet another is there now
    // (then the one moved aside is lost to its holder, which stops writing).
    if (seamError(FileOperation::Copy, aside.string(), record.string()) == 0 &&
        ::link(aside.c_str(), record.c_str()) != 0 && platform::sys::FileSystemKeepsNone(errno))
        putBackWithoutLinks(aside, record);
    removeFile(aside);
    return verdict;
}

bool removeFile(const std::filesystem::path& file)
{
    if (seamError(FileOperation::Delete, file.string()) != 0) return false;
    return ::unlink(file.c_str()) == 0 || errno == ENOENT;
}

std::vector<std::string> namesBeside(const std::filesystem::path& record, const char* infix)
{
    std::vector<std::string> names;
    const std::filesystem::path folder = record.has_parent_path() ? record.parent_path() : ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    const std::string prefix = record.filename().string() + infix;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix) names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

int syncFolderOf(const std::filesystem::path& path)
{
    return platform::sys::ErrnoFromWin32Error(platform::sys::SyncDirectoryOf(path.string()));
}

} // namespace platform::db::detail
