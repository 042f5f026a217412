#include "platform/legacydb/src/TableCommit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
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
#include "platform/sys/Files.h"
#include "platform/sys/LeftFiles.h"

namespace platform::legacydb {

namespace fs = std::filesystem;

namespace {

const char* const kRecordSuffix = ".commit";
const char* const kRecordHead = "beacon table commit 1";
// How long a reader waits for a replacement a living process has under way.
constexpr auto kWaitForWriter = std::chrono::seconds(5);
// How old a temporary file without a record must be to be taken as left:
// the process may run on another computer sharing the folder.
constexpr auto kOrphanAge = std::chrono::minutes(10);
// Far more than a record of the most files one commit replaces.
constexpr off_t kLargestRecord = 1 << 20;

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

std::string RecordOf(const std::string& table) { return table + kRecordSuffix; }

void SyncFolders(const std::vector<std::pair<std::string, std::string>>& renames)
{
    std::set<std::string> folders;
    for (const auto& [temporary, final] : renames) folders.insert(platform::sys::DirectoryOf(final));
    for (const std::string& folder : folders) platform::sys::SyncDirectoryOf(folder + "/");
}

// A record: its writer and the renames, each name relative to the
// record's folder (so a folder moved after a crash is still finished).
struct Record {
    long pid = 0;
    unsigned long long start = 0;
    std::vector<std::pair<std::string, std::string>> renames; // full paths
};

// A name a record may hold: "X", "sub/X", "../X" or "../sub/X", never
// reaching further; the finished path goes to `full`.
bool RecordedName(const fs::path& folder, const std::string& relative, std::string& full)
{
    const fs::path rel(relative);
    if (relative.empty() || rel.is_absolute()) return false;
    std::vector<std::string> parts;
    for (const auto& part : rel) parts.push_back(part.string());
    std::size_t at = parts.front() == ".." ? 1 : 0;
    if (parts.size() - at < 1 || parts.size() - at > 2) return false;
    for (std::size_t i = at; i < parts.size(); ++i)
        if (parts[i].empty() || parts[i] == "." || parts[i] == "..") return false;
    full = (folder / rel).lexically_normal().string();
    return true;
}

std::string Write(const Record& record, const std::string& folder)
{
    std::string text = std::string(kRecordHead) + "\nwriter " + std::to_string(record.pid) + " " +
                       std::to_string(record.start) + "\n";
    for (const auto& [temporary, final] : record.renames)
        text += fs::path(temporary).lexically_relative(folder).string() + "\t" +
                fs::path(final).lexically_relative(folder).string() + "\n";
    return text + "end\n";
}

// The text of the record `path`; empty when there is none (or it is far
// larger than any record this engine writes).
std::string RecordText(const std::string& path)
{
    struct stat info {};
    std::string text;
    if (::stat(path.c_str(), &info) != 0 || info.st_size > kLargestRecord ||
        platform::sys::ReadWholeFile(path, text) != ERROR_SUCCESS)
        return {};
    return text;
}

// Parses the text of the record `path`; false for one that is not whole or
// names files no replacement makes (a temporary file is its final one with
// ".new" and the writer's number: a hostile record can rename nothing else).
bool Parse(const std::string& path, const std::string& text, Record& record)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kRecordHead || !std::getline(in, line)) return false;
    if (std::sscanf(line.c_str(), "writer %ld %llu", &record.pid, &record.start) != 2) return false;
    const fs::path folder = fs::path(path).parent_path();
    while (std::getline(in, line)) {
        if (line == "end") return !record.renames.empty() && !(in >> line);
        const std::size_t tab = line.find('\t');
        std::string temporary, final;
        if (tab == std::string::npos || !RecordedName(folder, line.substr(0, tab), temporary) ||
            !RecordedName(folder, line.substr(tab + 1), final) || !TableFile(final) ||
            temporary.rfind(final + ".new", 0) != 0 || !AllDigits(temporary.substr(final.size() + 4)))
            return false;
        record.renames.emplace_back(temporary, final);
    }
    return false;
}

bool Read(const std::string& path, Record& record) { return Parse(path, RecordText(path), record); }

// Finishes the replacement a record describes, once its writer has ended:
// every temporary file still there replaces its final one, then the record
// goes. False while the record stays (its writer runs on, or a rename
// failed); `wait` gives a living writer a while to finish first.
bool Finish(const std::string& recordPath, bool wait)
{
    const auto deadline = std::chrono::steady_clock::now() + kWaitForWriter;
    for (;;) {
        Record record;
        struct stat info {};
        if (::stat(recordPath.c_str(), &info) != 0) return true;
        const bool whole = Read(recordPath, record);
        if (!whole) {
            // Not one this engine wrote whole (its records appear complete
            // or not at all): nothing it names is touched.
            return ::unlink(recordPath.c_str()) == 0 || errno == ENOENT;
        }
        if (!platform::sys::ProcessRunning(record.pid, record.start)) {
            for (auto it = record.renames.rbegin(); it != record.renames.rend(); ++it) {
                if (::access(it->first.c_str(), F_OK) != 0) continue; // renamed before the crash
                // Another process finishing the same record may have been first.
                if (::rename(it->first.c_str(), it->second.c_str()) != 0 && errno != ENOENT) return false;
            }
            SyncFolders(record.renames);
            return ::unlink(recordPath.c_str()) == 0 || errno == ENOENT;
        }
        if (!wait || std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A temporary file a process that ended left behind ("X.DB.new123", or a
// record's own "X.DB.commit.tmp123_4" while it was being written).
bool Orphan(const std::string& folder, const std::string& name)
{
    long writer = 0;
    const std::size_t newAt = name.rfind(".new");
    if (newAt != std::string::npos && TableFile(name.substr(0, newAt)))
        writer = platform::sys::ProcessNumberIn(name.substr(newAt + 4));
    const std::size_t tmpAt = name.rfind(std::string(kRecordSuffix) + ".tmp");
    if (!writer && tmpAt != std::string::npos && TableFile(name.substr(0, tmpAt)))
        writer = platform::sys::AtomicWriteTemporaryWriter(RecordOf(name.substr(0, tmpAt)), name);
    return writer && platform::sys::LeftByEndedWriter((fs::path(folder) / name).string(), writer, kOrphanAge);
}

} // namespace

void SetCommitStepHook(CommitStepHook hook)
{
    std::lock_guard<std::mutex> lock(hookMutex);
    Hook() = std::move(hook);
}

int CommitRenames(const std::vector<std::pair<std::string, std::string>>& renames, Flush flush, std::string& message)
{
    // Memo files and indexes go before their tables. Once recorded, a
    // temporary file already gone was renamed by another process that
    // finished the record.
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
    if (flush == Flush::No) {
        if (!renameAll(false)) return kErrStatement;
        return kOk;
    }
    Step(CommitStep::FilesWritten);
    for (const auto& [temporary, final] : renames) {
        if (final.find_first_of("\t\n") != std::string::npos) {
            message = "cannot replace " + final + ": its name holds a tab or a line break";
            return kErrStatement;
        }
    }
    Record record;
    record.pid = static_cast<long>(::getpid());
    record.start = platform::sys::ProcessStartTime(record.pid);
    for (const auto& [temporary, final] : renames)
        record.renames.emplace_back(fs::absolute(temporary).lexically_normal().string(),
                                    fs::absolute(final).lexically_normal().string());
    std::vector<std::string> written;
    auto unwrite = [&] {
        for (const std::string& path : written) ::unlink(path.c_str());
    };
    for (const auto& [temporary, final] : record.renames) {
        if (!EndsWithNoCase(final, ".DB")) continue;
        const std::string path = RecordOf(final);
        // A replacement a process that ended left unfinished comes first.
        if (!Finish(path, true)) {
            unwrite();
            message = "cannot replace " + final + ": an earlier replacement is unfinished";
            return kErrStatement;
        }
        const std::string text = Write(record, fs::path(path).parent_path().string());
        if (platform::sys::WriteFileAtomically(path, text) != ERROR_SUCCESS) {
            unwrite();
            message = "cannot record the replacement of " + final;
            return kErrStatement;
        }
        written.push_back(path);
    }
    Step(CommitStep::RecordWritten);
    // From here the replacement counts as made: a failed rename leaves the
    // record and the temporary files for the next open to finish.
    if (!renameAll(true)) return kErrStatement;
    SyncFolders(renames);
    for (const std::string& path : written) ::unlink(path.c_str());
    return kOk;
}

int LockTable(const std::string& path, std::chrono::steady_clock::time_point deadline, int& lockFd,
              std::string& message)
{
    lockFd = -1;
    const std::string record = RecordOf(path);
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            message = "table not found: " + path;
            return kErrNoSuchTable;
        }
        struct stat held {}, named{};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
            held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
            if (::access(record.c_str(), F_OK) != 0) {
                lockFd = fd;
                return kOk;
            }
            // A replacement recorded and left unfinished is finished while
            // the lock keeps the other writers out; the lock is then taken
            // again on the file it put in place.
            if (!Finish(record, true)) {
                ::close(fd);
                message = "cannot replace " + path + ": an earlier replacement is unfinished";
                return kErrLocked;
            }
            ::close(fd);
            continue;
        }
        ::close(fd);
        if (std::chrono::steady_clock::now() >= deadline) {
            message = "table " + path + " is held by another writer";
            return kErrLocked;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TableVersion CommittedVersion(const std::string& path)
{
    TableVersion version{path, {}, RecordText(RecordOf(path))};
    Record record;
    if (version.record.empty() || !Parse(RecordOf(path), version.record, record)) return version;
    // The record's temporary files still there are the committed ones.
    const std::string table = fs::absolute(path).lexically_normal().string();
    const std::string memoFile = fs::absolute(SiblingFile(path, ".MB")).lexically_normal().string();
    // Named, since the one beside a temporary table file is not its memo file.
    version.memo = memoFile;
    for (const auto& [temporary, final] : record.renames) {
        if (::access(temporary.c_str(), F_OK) != 0) continue;
        if (final == table) version.table = temporary;
        if (final == memoFile) version.memo = temporary;
    }
    return version;
}

bool SameRecord(const std::string& path, const TableVersion& version)
{
    return RecordText(RecordOf(path)) == version.record;
}

bool CommitRecorded(const std::vector<std::pair<std::string, std::string>>& renames)
{
    return std::any_of(renames.begin(), renames.end(), [](const auto& rename) {
        return EndsWithNoCase(rename.second, ".DB") && ::access(RecordOf(rename.second).c_str(), F_OK) == 0;
    });
}

void RecoverParadoxCommits(const std::string& folder)
{
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    std::set<std::string> kept; // named by a record that stays
    for (const std::string& name : names) {
        const std::string path = (fs::path(folder) / name).string();
        if (!EndsWithNoCase(name, std::string(".DB") + kRecordSuffix)) continue;
        // Finished under the table's lock (taking it finishes the record),
        // unless a writer holds the table: it finishes the record itself.
        int fd = -1;
        std::string message;
        if (LockTable(path.substr(0, path.size() - std::strlen(kRecordSuffix)), std::chrono::steady_clock::now(), fd,
                      message) == kOk)
            ::close(fd);
        Record record;
        if (!Read(path, record)) continue;
        for (const auto& [temporary, final] : record.renames) kept.insert(temporary);
    }
    // Temporary files whose replacement never got its record.
    for (const std::string& name : names) {
        const std::string path = (fs::path(folder) / name).lexically_normal().string();
        if (!kept.count(path) && Orphan(folder, name)) ::unlink(path.c_str());
    }
}

std::vector<std::string> UnfinishedCommits(const std::string& folder)
{
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> found;
    for (const std::string& name : names) {
        const std::string path = (fs::path(folder) / name).string();
        if (EndsWithNoCase(name, std::string(".DB") + kRecordSuffix)) {
            Record record;
            found.push_back(Read(path, record)
                                ? path + ": a replacement recorded by process " + std::to_string(record.pid) +
                                      " is unfinished; the table is read as it records it"
                                : path + ": a damaged commit record, not followed");
            continue;
        }
        const std::size_t newAt = name.rfind(".new");
        const std::size_t tmpAt = name.rfind(std::string(kRecordSuffix) + ".tmp");
        if ((newAt != std::string::npos && TableFile(name.substr(0, newAt)) && AllDigits(name.substr(newAt + 4))) ||
            (tmpAt != std::string::npos && TableFile(name.substr(0, tmpAt))))
            found.push_back(path + ": a temporary file of a replacement, left as it is");
    }
    return found;
}

} // namespace platform::legacydb
