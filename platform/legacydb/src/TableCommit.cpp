#include "platform/legacydb/src/TableCommit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/src/HomeFolder.h"
#include "platform/legacydb/src/SiblingFile.h"
#include "platform/sys/FileFaults.h"
#include "platform/sys/Files.h"
#include "platform/sys/LeftFiles.h"

namespace platform::legacydb {

namespace fs = std::filesystem;

namespace {

// The one commit record of a home; no table's file ends so.
const char* const kRecordName = "BEACON.commit";
const char* const kRecordHead = "beacon table commit 2";
const char* const kTemporaryTag = ".new";
// How old a temporary file without a record must be to be taken as left:
// the process may run on another computer sharing the folder.
constexpr auto kOrphanAge = std::chrono::minutes(10);
// Far more than a record of the most files one transaction replaces.
constexpr off_t kLargestRecord = 1 << 20;
// How deep below its home a file a record names may lie ("DB000007/X.DB").
constexpr std::size_t kDeepestName = 3;

std::mutex hookMutex;
CommitStepHook& Hook()
{
    static CommitStepHook hook;
    return hook;
}

void Step(CommitStep step)
{
    CommitStepHook hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        hook = Hook();
    }
    if (hook) hook(step);
}

// Numbers this process's commits and temporary files apart.
std::atomic<unsigned long long> nextNumber{1};

bool EndsWithNoCase(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() &&
           std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

bool TableFile(const std::string& name)
{
    return EndsWithNoCase(name, ".DB") || EndsWithNoCase(name, ".MB") || EndsWithNoCase(name, ".PX");
}

bool AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string Normal(const std::string& path) { return fs::absolute(path).lexically_normal().string(); }

std::string RecordOf(const std::string& home) { return (fs::path(home) / kRecordName).string(); }

std::string HomeOf(const Renames& renames)
{
    return renames.empty() ? std::string(".") : fs::path(Normal(renames.front().second)).parent_path().string();
}

// The writer's number in the tail of a temporary name ("123_4", or "123"
// as earlier versions wrote it); 0 for a tail no temporary name has.
long WriterOfTail(const std::string& tail)
{
    const std::size_t underscore = tail.find('_');
    if (underscore == std::string::npos) return platform::sys::ProcessNumberIn(tail);
    return AllDigits(tail.substr(underscore + 1)) ? platform::sys::ProcessNumberIn(tail.substr(0, underscore)) : 0;
}

// Syncs the folders of the files a replacement names, so that their new
// files and renames last; the first failure is returned (every folder is
// still synced).
DWORD SyncFolders(const Renames& renames)
{
    std::set<std::string> folders;
    for (const auto& [temporary, final] : renames) folders.insert(platform::sys::DirectoryOf(final));
    DWORD first = ERROR_SUCCESS;
    for (const std::string& folder : folders)
        if (const DWORD error = platform::sys::SyncDirectoryOf(folder + "/"); error && !first) first = error;
    return first;
}

// The forms of commit record this engine follows. The present one: one
// record of a whole transaction in the home, its names relative to the
// home. The earlier one: a record "X.DB.commit" beside each table of a
// transaction, naming all of the transaction's files relative to its own
// folder (a database folder's reaching the home's shared tables with
// "../"), its temporary names "X.DB.new<process>". A record of either
// form that is there counts its transaction as made.
struct Form {
    const char* head;
    bool earlier;
};
const Form kPresent{kRecordHead, false};
const Form kEarlier{"beacon table commit 1", true};
const char* const kEarlierSuffix = ".commit";

// A record: its commit (writer, its start, the commit's number) and the
// renames.
struct Record {
    std::string path; // the record's file
    long pid = 0;
    unsigned long long start = 0;
    std::string commit; // the present form's "<pid> <start> <number>", the earlier's "writer <pid> <start>"
    Renames renames;    // full paths
};

// A name a record may hold: "X" or "sub/X" below `folder` (an earlier
// form's also "../X" or "../sub/X"), never reaching out of it; the
// finished path goes to `full`.
bool RecordedName(const fs::path& folder, const std::string& relative, std::string& full, bool upward = false)
{
    const fs::path rel(relative);
    if (relative.empty() || rel.is_absolute()) return false;
    std::size_t parts = 0;
    bool first = true;
    for (const auto& part : rel) {
        const std::string text = part.string();
        const bool up = upward && first && text == "..";
        first = false;
        if (up) continue;
        if (text.empty() || text == "." || text == ".." || ++parts > (upward ? 2 : kDeepestName)) return false;
    }
    full = (folder / rel).lexically_normal().string();
    return true;
}

std::string Write(const Record& record, const std::string& home)
{
    std::string text = std::string(kRecordHead) + "\ncommit " + record.commit + "\n";
    for (const auto& [temporary, final] : record.renames)
        text += fs::path(temporary).lexically_relative(home).string() + "\t" +
                fs::path(final).lexically_relative(home).string() + "\n";
    return text + "end\n";
}

// What stands in the way of renaming or reading the file `path` a record
// of `home` names: "" when it lies in a real folder below the home and is
// a regular file or nothing.
std::string NamedFileDamage(const std::string& home, const std::string& path)
{
    std::string folder, name;
    if (!HomeFolder::Place(home, path, folder, name)) return "it names " + path + ", outside its data folder";
    const HomeFolder at(home, folder);
    if (!at.IsOpen()) return "it names " + path + ", but " + at.Why();
    bool exists = false;
    const std::string kind = at.NotRegular(name, exists);
    return kind.empty() ? std::string() : "it names " + path + ", which is " + kind + ", not a regular file";
}

// Parses a record's text; "" when it is whole and names only files that
// a replacement makes (a temporary file is its final one with ".new" and
// a commit's tail: a hostile record can rename nothing else), each a
// regular file or none, in a real folder below the home; otherwise what
// is wrong with it.
std::string Parse(const std::string& home, const Form& form, const std::string& text, Record& record)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != form.head || !std::getline(in, line))
        return "it is no commit record of a form this engine follows";
    unsigned long long number = 0;
    char end = 0;
    const bool commitLine =
        form.earlier ? line.rfind("writer ", 0) == 0 &&
                           std::sscanf(line.c_str(), "writer %ld %llu%c", &record.pid, &record.start, &end) == 2
                     : line.rfind("commit ", 0) == 0 && std::sscanf(line.c_str(), "commit %ld %llu %llu%c",
                                                                    &record.pid, &record.start, &number, &end) == 3;
    if (!commitLine) return "its writer is not told";
    record.commit = form.earlier ? line : line.substr(7);
    const fs::path folder = form.earlier ? fs::path(record.path).parent_path() : fs::path(home);
    while (std::getline(in, line)) {
        if (line == "end") {
            if (record.renames.empty() || (in >> line)) return "it is not whole";
            for (const auto& [temporary, final] : record.renames)
                for (const std::string& file : {temporary, final})
                    if (std::string damage = NamedFileDamage(home, file); !damage.empty()) return damage;
            return {};
        }
        const std::size_t tab = line.find('\t');
        std::string temporary, final;
        if (tab == std::string::npos || !RecordedName(folder, line.substr(0, tab), temporary, form.earlier) ||
            !RecordedName(folder, line.substr(tab + 1), final, form.earlier) || !TableFile(final) ||
            temporary.rfind(final + kTemporaryTag, 0) != 0)
            return "it names files no replacement makes";
        const std::string tail = temporary.substr(final.size() + std::strlen(kTemporaryTag));
        if (form.earlier ? !platform::sys::ProcessNumberIn(tail) : !WriterOfTail(tail))
            return "it names files no replacement makes";
        record.renames.emplace_back(temporary, final);
    }
    return "it is not whole";
}

// What lies where a record goes.
struct RecordFound {
    enum Kind { None, Whole, Damaged } kind = None;
    Record record;
    std::string damage; // for Damaged: what is wrong, the record named
};

// Reads the record `path` of `home` in `form` without ever waiting on
// it: only a regular file of a record's size is opened (without following
// a link, without blocking on a pipe) and read; anything else there, and
// a record this engine cannot follow, is damage.
RecordFound ReadRecord(const std::string& home, const std::string& path, const Form& form = kPresent)
{
    RecordFound found;
    auto damaged = [&](const std::string& what) {
        found.kind = RecordFound::Damaged;
        found.damage = "the commit record " + path + " is damaged: " + what +
                       "; nothing is written to the tables until it is put right";
        return found;
    };
    // The process's file fault may hold the read while a test acts meanwhile.
    platform::sys::InjectedFileFault(platform::sys::FileOperation::Read, path);
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? found : damaged(std::strerror(errno));
    auto kindOf = [](const struct stat& s) -> std::string {
        if (S_ISLNK(s.st_mode)) return "it is a symbolic link, not a regular file";
        if (S_ISDIR(s.st_mode)) return "it is a folder, not a regular file";
        if (S_ISFIFO(s.st_mode)) return "it is a pipe, not a regular file";
        if (S_ISCHR(s.st_mode) || S_ISBLK(s.st_mode)) return "it is a device, not a regular file";
        if (!S_ISREG(s.st_mode)) return "it is not a regular file";
        if (s.st_size > kLargestRecord) return "it is larger than any commit record";
        return {};
    };
    if (std::string what = kindOf(info); !what.empty()) return damaged(what);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? found : damaged(std::strerror(errno));
    // What was opened may have been put there after the look above.
    std::string what = ::fstat(fd, &info) == 0 ? kindOf(info) : std::string(std::strerror(errno));
    std::string text;
    char chunk[8192];
    while (what.empty() && text.size() <= static_cast<std::size_t>(kLargestRecord)) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) what = std::strerror(errno);
        if (n <= 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (what.empty() && text.size() > static_cast<std::size_t>(kLargestRecord))
        what = "it is larger than any commit record";
    found.record.path = path;
    if (what.empty()) what = Parse(home, form, text, found.record);
    if (!what.empty()) return damaged(what);
    found.kind = RecordFound::Whole;
    return found;
}

// Whether `path` is a regular file (a link is not followed).
bool RegularFile(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The home and its database folders, whose files a record may name; a
// link to a folder is no database folder of the home.
std::vector<std::string> FoldersOf(const std::string& home)
{
    std::vector<std::string> folders{home};
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(home, ec))
        if (!entry.is_symlink(ec) && entry.is_directory(ec)) folders.push_back(entry.path().string());
    return folders;
}

std::vector<std::string> SortedNames(const std::string& folder)
{
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Makes the renames of a whole record that are still to be made, for a
// writer holding the home's lock, then removes the record. Every file is
// reached through real folders below the home; what cannot be renamed
// keeps the record and names the cause.
int Finish(const std::string& home, const Record& record, std::string& message)
{
    auto fail = [&](const std::string& what, int error) {
        message = "cannot finish the replacement recorded in " + record.path + ": " + what + ": " +
                  std::strerror(error);
        return kErrLocked;
    };
    for (auto it = record.renames.rbegin(); it != record.renames.rend(); ++it) {
        std::string folder, temporary, final;
        if (!HomeFolder::Place(home, it->first, folder, temporary) ||
            !HomeFolder::Place(home, it->second, folder, final))
            return fail("it names files outside its data folder", EINVAL);
        const HomeFolder at(home, folder);
        if (std::string damage = at.IsOpen() ? std::string() : at.Why(); !damage.empty()) {
            message = "the commit record " + record.path + " is damaged: " + damage;
            return kErrStatement;
        }
        bool exists = false;
        if (std::string kind = at.NotRegular(temporary, exists); !kind.empty()) {
            message = "the commit record " + record.path + " is damaged: it names " + it->first + ", which is " +
                      kind + ", not a regular file";
            return kErrStatement;
        }
        if (!exists) continue; // renamed before the writer ended
        if (!at.Rename(temporary, final) && errno != ENOENT) return fail("cannot rename " + it->first, errno);
    }
    // The record goes only once the renames last.
    if (const DWORD error = SyncFolders(record.renames)) {
        message = "cannot finish the replacement recorded in " + record.path +
                  ": its renames cannot be made to last: " + platform::sys::Win32ErrorText(error);
        return kErrLocked;
    }
    std::string folder, name;
    HomeFolder::Place(home, record.path, folder, name);
    if (!HomeFolder(home, folder).Remove(name) && errno != ENOENT)
        return fail("cannot remove the record", errno);
    return kOk;
}

// The records of the earlier form in the home and its database folders.
std::vector<std::string> EarlierRecords(const std::string& home)
{
    std::vector<std::string> records;
    for (const std::string& folder : FoldersOf(home))
        for (const std::string& name : SortedNames(folder))
            if (EndsWithNoCase(name, std::string(".DB") + kEarlierSuffix))
                records.push_back((fs::path(folder) / name).string());
    return records;
}

// Finishes the transactions recorded in `home`, for a writer holding its
// lock: each record of the earlier form whose writer has ended, then the
// present record. A record this engine cannot follow, or whose files are
// not regular files inside the home, stays with every file it names: the
// writer is refused with a message naming it.
int Finish(const std::string& home, std::string& message)
{
    for (const std::string& path : EarlierRecords(home)) {
        const RecordFound found = ReadRecord(home, path, kEarlier);
        if (found.kind == RecordFound::Damaged) {
            message = found.damage;
            return kErrStatement;
        }
        if (found.kind != RecordFound::Whole) continue;
        if (platform::sys::ProcessRunning(found.record.pid, found.record.start)) {
            message = "the commit record " + path + " of an earlier version is unfinished while its writer, process " +
                      std::to_string(found.record.pid) + ", still runs";
            return kErrLocked;
        }
        if (int rc = Finish(home, found.record, message); rc != kOk) return rc;
    }
    const RecordFound found = ReadRecord(home, RecordOf(home));
    if (found.kind == RecordFound::Damaged) {
        message = found.damage;
        return kErrStatement;
    }
    return found.kind == RecordFound::Whole ? Finish(home, found.record, message) : kOk;
}

// A temporary file a process that ended left behind ("X.DB.new123_4", or
// the record's own "BEACON.commit.tmp123_4" while it was being written).
bool Orphan(const std::string& folder, const std::string& name)
{
    long writer = 0;
    const std::size_t newAt = name.rfind(kTemporaryTag);
    if (newAt != std::string::npos && TableFile(name.substr(0, newAt)))
        writer = WriterOfTail(name.substr(newAt + std::strlen(kTemporaryTag)));
    if (!writer) writer = platform::sys::AtomicWriteTemporaryWriter(kRecordName, name);
    return writer && platform::sys::LeftByEndedWriter((fs::path(folder) / name).string(), writer, kOrphanAge);
}

} // namespace

void SetCommitStepHook(CommitStepHook hook)
{
    std::lock_guard<std::mutex> lock(hookMutex);
    Hook() = std::move(hook);
}

std::string TemporaryFileName(const std::string& final)
{
    return final + kTemporaryTag + std::to_string(::getpid()) + "_" + std::to_string(nextNumber++);
}

void UnlockWriters(int lockFd)
{
    if (lockFd < 0) return;
    // A process forked meanwhile shares the lock through its copy of the
    // descriptor: closing alone would leave the folder locked while it runs.
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
}

int LockWriters(const std::string& home, std::chrono::steady_clock::time_point deadline, int& lockFd,
                std::string& message)
{
    lockFd = -1;
    // The folder itself carries the lock: nothing is created in it.
    const int fd = ::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        message = "cannot open the folder " + home + " for writing its tables";
        return kErrLocked;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            message = "the tables of " + home + " are held by another writer";
            return kErrLocked;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (int rc = Finish(home, message); rc != kOk) {
        UnlockWriters(fd);
        return rc;
    }
    lockFd = fd;
    return kOk;
}

int CommitRenames(const std::string& home, const Renames& renames, Flush flush, std::string& message)
{
    // A move the process's file fault refuses fails before anything is renamed.
    for (const auto& [temporary, final] : renames) {
        if (platform::sys::InjectedFileFault(platform::sys::FileOperation::Move, temporary, final) != ERROR_SUCCESS) {
            message = "cannot replace " + final;
            return kErrStatement;
        }
    }
    if (flush == Flush::No) {
        // Fixtures' files, simply renamed.
        for (auto it = renames.rbegin(); it != renames.rend(); ++it) {
            if (std::rename(it->first.c_str(), it->second.c_str()) != 0) {
                message = "cannot replace " + it->second + ": " + std::strerror(errno);
                return kErrStatement;
            }
        }
        return kOk;
    }
    if (renames.empty()) return kOk; // a transaction that changed no table
    Step(CommitStep::FilesWritten);
    const std::string normalHome = Normal(home);
    Record record;
    record.path = RecordOf(normalHome);
    record.pid = static_cast<long>(::getpid());
    record.commit = std::to_string(record.pid) + " " + std::to_string(platform::sys::ProcessStartTime(record.pid)) +
                    " " + std::to_string(nextNumber++);
    for (const auto& [temporary, final] : renames) {
        record.renames.emplace_back(Normal(temporary), Normal(final));
        std::string full;
        if (final.find_first_of("\t\n") != std::string::npos ||
            !RecordedName(normalHome, fs::path(record.renames.back().second).lexically_relative(normalHome).string(),
                          full)) {
            message = "cannot replace " + final + ": its name cannot be recorded in " + RecordOf(normalHome);
            return kErrStatement;
        }
        // Only a regular file really inside the data folder is replaced:
        // never one reached through a link.
        for (const std::string& file : {record.renames.back().first, record.renames.back().second}) {
            if (std::string damage = NamedFileDamage(normalHome, file); !damage.empty()) {
                message = "cannot replace " + final + ": " + damage.substr(std::strlen("it names "));
                return kErrStatement;
            }
        }
    }
    // The lock's taking finished any earlier record; one still there is
    // finished before it would be replaced.
    if (int rc = Finish(normalHome, message); rc != kOk) return kErrStatement;
    // The new files' names last before a record names them: else a power
    // cut could take back a file the record counts on, and the next writer
    // would finish the transaction without it.
    if (const DWORD error = SyncFolders(renames)) {
        message = "cannot replace " + renames.front().second + ": " + platform::sys::Win32ErrorText(error);
        return kErrStatement;
    }
    if (platform::sys::WriteFileAtomically(record.path, Write(record, normalHome)) != ERROR_SUCCESS) {
        message = "cannot record the replacement of " + renames.front().second + " in " + record.path;
        return kErrStatement;
    }
    Step(CommitStep::RecordWritten);
    // From here the transaction counts as made, and is told so: a failed
    // rename leaves the record and the temporary files for the next writer
    // (or this one's next commit) to finish, and readers meanwhile read the
    // recorded files. Memo files and indexes go before their tables; a
    // temporary file already gone was renamed by a writer that finished the
    // record after this process's rename failed.
    for (auto it = record.renames.rbegin(); it != record.renames.rend(); ++it) {
        std::string folder, temporary, final;
        HomeFolder::Place(normalHome, it->first, folder, temporary);
        HomeFolder::Place(normalHome, it->second, folder, final);
        const HomeFolder at(normalHome, folder);
        const DWORD fault = platform::sys::InjectedFileFault(platform::sys::FileOperation::Move, it->first, it->second);
        if (fault != ERROR_SUCCESS) errno = fault == ERROR_DISK_FULL ? ENOSPC : EIO;
        if (!at.IsOpen() || ((fault != ERROR_SUCCESS || !at.Rename(temporary, final)) && errno != ENOENT)) {
            message = "the replacement of " + it->second + " is made and finished at the next commit or open (" +
                      (at.IsOpen() ? std::strerror(errno) : at.Why()) + ")";
            return kOk;
        }
        Step(CommitStep::FileRenamed);
    }
    // The record stays until the renames last: a power cut before then
    // brings the temporary files back, and the next writer renames them.
    if (const DWORD error = SyncFolders(renames)) {
        message = "the replacement of " + renames.front().second +
                  " is made and finished at the next commit or open (" + platform::sys::Win32ErrorText(error) + ")";
        return kOk;
    }
    ::unlink(record.path.c_str());
    return kOk;
}

int CommitAlone(const Renames& renames, Flush flush, std::string& message)
{
    if (flush == Flush::No) return CommitRenames(HomeOf(renames), renames, flush, message);
    int fd = -1;
    const std::string home = HomeOf(renames);
    if (int rc = LockWriters(home, std::chrono::steady_clock::now() + std::chrono::seconds(30), fd, message); rc != kOk)
        return rc;
    const int rc = CommitRenames(home, renames, flush, message);
    UnlockWriters(fd);
    return rc;
}

void DiscardTemporaries(const std::string& home, const Renames& renames)
{
    const std::string normalHome = home.empty() ? HomeOf(renames) : Normal(home);
    const RecordFound found = ReadRecord(normalHome, RecordOf(normalHome));
    for (const auto& [temporary, final] : renames) {
        const std::string normal = Normal(temporary);
        const bool recorded = std::any_of(found.record.renames.begin(), found.record.renames.end(),
                                          [&](const auto& rename) { return rename.first == normal; });
        if (!recorded) std::remove(temporary.c_str());
    }
}

int CommittedVersion(const std::string& home, const std::string& path, TableVersion& version, std::string& message)
{
    version = {path, {}, {}};
    const RecordFound found = ReadRecord(home, RecordOf(home));
    if (found.kind == RecordFound::Damaged) {
        message = found.damage;
        return kErrStatement;
    }
    if (found.kind != RecordFound::Whole) return kOk;
    // The record's temporary files still there are the committed ones.
    const std::string table = Normal(path);
    const std::string memoFile = Normal(SiblingFile(path, ".MB"));
    const std::string indexFile = Normal(SiblingFile(path, ".PX"));
    for (const auto& [temporary, final] : found.record.renames) {
        if (final != table && final != memoFile && final != indexFile) continue;
        version.commit = found.record.commit;
        // Named, since the one beside a temporary table file is not its memo file.
        if (version.memo.empty()) version.memo = memoFile;
        if (!RegularFile(temporary)) continue;
        if (final == table) version.table = temporary;
        if (final == memoFile) version.memo = temporary;
    }
    return kOk;
}

std::string EarlierRecordUnfinished(const std::string& home)
{
    const std::vector<std::string> records = EarlierRecords(Normal(home));
    if (records.empty()) return {};
    return "the commit record " + records.front() +
           " of an earlier version is unfinished: the tables are read once a writer of the folder has finished it";
}

void RecoverParadoxCommits(const std::string& home)
{
    // Under the writers' lock, which finishes a record left behind; while
    // a writer holds it, that writer finishes what it finds itself. A
    // record that cannot be finished keeps the lock from being taken and
    // so every file from being swept.
    int fd = -1;
    std::string message;
    const std::string normalHome = Normal(home);
    if (LockWriters(normalHome, std::chrono::steady_clock::now(), fd, message) != kOk) return;
    // Temporary files whose transaction never got its record: regular
    // files of the home's real folders only.
    for (const std::string& folder : FoldersOf(normalHome)) {
        const HomeFolder at(normalHome, fs::path(folder).lexically_relative(normalHome).string());
        if (!at.IsOpen()) continue;
        for (const std::string& name : SortedNames(folder)) {
            bool exists = false;
            if (Orphan(folder, name) && at.NotRegular(name, exists).empty() && exists) at.Remove(name);
        }
    }
    UnlockWriters(fd);
}

std::vector<std::string> UnfinishedCommits(const std::string& home)
{
    std::vector<std::string> found;
    const std::string normalHome = Normal(home);
    auto tell = [&](const RecordFound& record) {
        if (record.kind == RecordFound::Damaged) found.push_back(record.damage);
        if (record.kind != RecordFound::Whole) return;
        std::string tables;
        for (const auto& [temporary, final] : record.record.renames)
            if (EndsWithNoCase(final, ".DB"))
                tables += (tables.empty() ? "" : ", ") + fs::path(final).lexically_relative(normalHome).string();
        found.push_back(record.record.path + ": a replacement of " + tables + " recorded by process " +
                        std::to_string(record.record.pid) + " is unfinished; the tables are read as it records them");
    };
    tell(ReadRecord(normalHome, RecordOf(normalHome)));
    for (const std::string& path : EarlierRecords(normalHome)) {
        const RecordFound record = ReadRecord(normalHome, path, kEarlier);
        if (record.kind == RecordFound::Whole)
            found.push_back(path + ": a replacement recorded by an earlier version (process " +
                            std::to_string(record.record.pid) +
                            ") is unfinished; the tables are read once a writer has finished it");
        else
            tell(record);
    }
    for (const std::string& folder : FoldersOf(normalHome)) {
        for (const std::string& name : SortedNames(folder)) {
            const std::size_t newAt = name.rfind(kTemporaryTag);
            const bool temporary = newAt != std::string::npos && TableFile(name.substr(0, newAt)) &&
                                   WriterOfTail(name.substr(newAt + std::strlen(kTemporaryTag)));
            if (temporary || platform::sys::AtomicWriteTemporaryWriter(kRecordName, name))
                found.push_back((fs::path(folder) / name).string() + ": a temporary file of a replacement, left as it is");
        }
    }
    return found;
}

} // namespace platform::legacydb
