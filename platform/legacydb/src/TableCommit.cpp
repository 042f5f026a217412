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

void SyncFolders(const Renames& renames)
{
    std::set<std::string> folders;
    for (const auto& [temporary, final] : renames) folders.insert(platform::sys::DirectoryOf(final));
    for (const std::string& folder : folders) platform::sys::SyncDirectoryOf(folder + "/");
}

// A record: its commit (writer, its start, the commit's number) and the
// renames, each name relative to the home (so that a folder moved after a
// crash is still finished).
struct Record {
    long pid = 0;
    std::string commit; // "<pid> <start> <number>"
    Renames renames;    // full paths
};

// A name a record may hold: "X" or "sub/X" below the home, never reaching
// out of it; the finished path goes to `full`.
bool RecordedName(const fs::path& home, const std::string& relative, std::string& full)
{
    const fs::path rel(relative);
    if (relative.empty() || rel.is_absolute()) return false;
    std::size_t parts = 0;
    for (const auto& part : rel) {
        const std::string text = part.string();
        if (text.empty() || text == "." || text == ".." || ++parts > kDeepestName) return false;
    }
    full = (home / rel).lexically_normal().string();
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

// Parses a record's text; false for one that is not whole or names files
// no replacement makes (a temporary file is its final one with ".new" and
// a commit's tail: a hostile record can rename nothing else).
bool Parse(const std::string& home, const std::string& text, Record& record)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kRecordHead || !std::getline(in, line)) return false;
    unsigned long long start = 0, number = 0;
    char end = 0;
    if (line.rfind("commit ", 0) != 0 ||
        std::sscanf(line.c_str(), "commit %ld %llu %llu%c", &record.pid, &start, &number, &end) != 3)
        return false;
    record.commit = line.substr(7);
    while (std::getline(in, line)) {
        if (line == "end") return !record.renames.empty() && !(in >> line);
        const std::size_t tab = line.find('\t');
        std::string temporary, final;
        if (tab == std::string::npos || !RecordedName(home, line.substr(0, tab), temporary) ||
            !RecordedName(home, line.substr(tab + 1), final) || !TableFile(final) ||
            temporary.rfind(final + kTemporaryTag, 0) != 0 ||
            !WriterOfTail(temporary.substr(final.size() + std::strlen(kTemporaryTag))))
            return false;
        record.renames.emplace_back(temporary, final);
    }
    return false;
}

// What lies where a home's record goes.
struct RecordFound {
    enum Kind { None, Whole, NotOurs, Damaged } kind = None;
    std::string text;
    Record record;
    std::string damage; // for Damaged: what is wrong, the record named
};

// Reads the record of `home` without ever waiting on it: only a regular
// file of a record's size is opened (without following a link, without
// blocking on a pipe) and read; anything else there is damage.
RecordFound ReadRecord(const std::string& home)
{
    const std::string path = RecordOf(home);
    RecordFound found;
    auto damaged = [&](const std::string& what) {
        found.kind = RecordFound::Damaged;
        found.damage = "the commit record " + path + " is damaged: " + what;
        return found;
    };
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
    if (!what.empty()) return damaged(what);
    found.text = std::move(text);
    found.kind = Parse(home, found.text, found.record) ? RecordFound::Whole : RecordFound::NotOurs;
    return found;
}

// Finishes the transaction recorded in `home`, for a writer holding its
// lock: every temporary file still there replaces its final one, then the
// record goes. A record this engine did not write (its records appear
// whole or not at all) is removed without touching what it names.
int Finish(const std::string& home, std::string& message)
{
    const RecordFound found = ReadRecord(home);
    if (found.kind == RecordFound::Damaged) {
        message = found.damage;
        return kErrStatement;
    }
    if (found.kind == RecordFound::Whole) {
        const Renames& renames = found.record.renames;
        for (auto it = renames.rbegin(); it != renames.rend(); ++it) {
            if (::access(it->first.c_str(), F_OK) != 0) continue; // renamed before the writer ended
            if (::rename(it->first.c_str(), it->second.c_str()) != 0 && errno != ENOENT) {
                message = "cannot replace " + it->second + ": an earlier replacement is unfinished";
                return kErrLocked;
            }
        }
        SyncFolders(renames);
    }
    if (found.kind != RecordFound::None && ::unlink(RecordOf(home).c_str()) != 0 && errno != ENOENT) {
        message = "cannot remove the finished commit record " + RecordOf(home);
        return kErrLocked;
    }
    return kOk;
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

// The home and its database folders, whose files a record may name.
std::vector<std::string> FoldersOf(const std::string& home)
{
    std::vector<std::string> folders{home};
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(home, ec))
        if (entry.is_directory(ec)) folders.push_back(entry.path().string());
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
        ::close(fd);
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
    // Memo files and indexes go before their tables. Once recorded, a
    // temporary file already gone was renamed by a writer that finished
    // the record after this process's rename failed.
    auto renameAll = [&](bool recorded) {
        for (auto it = renames.rbegin(); it != renames.rend(); ++it) {
            if (std::rename(it->first.c_str(), it->second.c_str()) != 0 && !(recorded && errno == ENOENT)) {
                message = "cannot replace " + it->second;
                return false;
            }
            Step(CommitStep::FileRenamed);
        }
        return true;
    };
    if (flush == Flush::No) return renameAll(false) ? kOk : kErrStatement;
    if (renames.empty()) return kOk; // a transaction that changed no table
    Step(CommitStep::FilesWritten);
    const std::string normalHome = Normal(home);
    Record record;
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
    }
    // The lock's taking finished any earlier record; one still there is
    // finished before it would be replaced.
    if (int rc = Finish(normalHome, message); rc != kOk) return kErrStatement;
    if (platform::sys::WriteFileAtomically(RecordOf(normalHome), Write(record, normalHome)) != ERROR_SUCCESS) {
        message = "cannot record the replacement of " + renames.front().second;
        return kErrStatement;
    }
    Step(CommitStep::RecordWritten);
    // From here the transaction counts as made: a failed rename leaves the
    // record and the temporary files for the next writer to finish.
    if (!renameAll(true)) return kErrStatement;
    SyncFolders(renames);
    ::unlink(RecordOf(normalHome).c_str());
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
    ::close(fd);
    return rc;
}

void DiscardTemporaries(const std::string& home, const Renames& renames)
{
    const RecordFound found = ReadRecord(home.empty() ? HomeOf(renames) : Normal(home));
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
    const RecordFound found = ReadRecord(home);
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
        if (::access(temporary.c_str(), F_OK) != 0) continue;
        if (final == table) version.table = temporary;
        if (final == memoFile) version.memo = temporary;
    }
    return kOk;
}

void RecoverParadoxCommits(const std::string& home)
{
    // Under the writers' lock, which finishes a record left behind; while
    // a writer holds it, that writer finishes what it finds itself.
    int fd = -1;
    std::string message;
    if (LockWriters(Normal(home), std::chrono::steady_clock::now(), fd, message) != kOk) return;
    // Temporary files whose transaction never got its record.
    for (const std::string& folder : FoldersOf(Normal(home)))
        for (const std::string& name : SortedNames(folder))
            if (Orphan(folder, name)) ::unlink((fs::path(folder) / name).c_str());
    ::close(fd);
}

std::vector<std::string> UnfinishedCommits(const std::string& home)
{
    std::vector<std::string> found;
    const std::string normalHome = Normal(home);
    const RecordFound record = ReadRecord(normalHome);
    if (record.kind == RecordFound::Whole) {
        std::string tables;
        for (const auto& [temporary, final] : record.record.renames)
            if (EndsWithNoCase(final, ".DB"))
                tables += (tables.empty() ? "" : ", ") + fs::path(final).lexically_relative(normalHome).string();
        found.push_back(RecordOf(normalHome) + ": a replacement of " + tables + " recorded by process " +
                        std::to_string(record.record.pid) + " is unfinished; the tables are read as it records them");
    } else if (record.kind == RecordFound::NotOurs) {
        found.push_back(RecordOf(normalHome) + ": a damaged commit record, not followed");
    } else if (record.kind == RecordFound::Damaged) {
        found.push_back(record.damage);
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
