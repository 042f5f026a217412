#pragma once
// What a power cut does to names: a rename, a removal or a new file lasts
// only once the file system has made it last. The tests note each name
// change a step makes (before it is made, so what it replaces can be kept)
// and each sync; at a cut, every change not made last is undone, newest
// first, as the file system would find it on the next boot. Two models:
//   PerFolder        a folder's names last once that folder is synced;
//   WholeFileSystem  every name lasts once anything on the file system is
//                    synced (a journaling file system that commits its
//                    metadata in order, as ext4 does).
// The database engine's files are written in place, not written whole and
// renamed: their writes are noted too, and a write lasts only once its own
// file is synced (in both models); a cut gives back the bytes and the size
// the file had before each write not made last.
// A file the step made behind the record's back (no call of it noted) is
// one nothing says was synced: where a test watches its name
// (WatchUnseen), a cut leaves it empty, and gone unless a sync that makes
// names last came after it was made.
// Process-wide: the file seam's faults (FileCallFaults.h) and the tests' file
// layer under the database engine (DatabaseFileFaults.h) note into the same
// record. Header only.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/sys/Files.h"

namespace beacon::testing {

enum class NameLoss {
    None,            // names last at once (what a killed process leaves)
    PerFolder,       // until their own folder is synced
    WholeFileSystem, // until anything is synced
};

class UnsyncedNames {
public:
    // The record of this process.
    static UnsyncedNames& Process()
    {
        static UnsyncedNames record;
        return record;
    }

    // Starts noting under `model`, forgetting earlier notes.
    void Start(NameLoss model)
    {
        std::lock_guard lock(mutex_);
        model_ = model;
        pending_.clear();
        written_.clear();
        seen_.clear();
        // The file system stamps a new file with the clock as of its last
        // tick, which may lie before a reading of the clock: the start is the
        // first tick after now, so that a file made before Start is older
        // and one made after it is not.
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        do ::clock_gettime(CLOCK_REALTIME_COARSE, &started_);
        while (started_.tv_sec < now.tv_sec || (started_.tv_sec == now.tv_sec && started_.tv_nsec <= now.tv_nsec));
    }

    NameLoss Model()
    {
        std::lock_guard lock(mutex_);
        return model_;
    }

    // Before `from` is renamed to `to` (replacing `to` if it is there).
    void Renaming(const std::string& from, const std::string& to)
    {
        std::lock_guard lock(mutex_);
        if (model_ == NameLoss::None) return;
        seen_.insert(from);
        seen_.insert(to);
        Change change{Kind::Rename, from, to, {}, false, Folders(from, to)};
        change.hadOld = Read(to, change.old);
        pending_.push_back(std::move(change));
        // A file renamed into place is no new file under its new name: its
        // making, if noted, was under the earlier one.
        written_.insert(to);
    }

    // Before a copy is put in the place of `path` (a file written beside it
    // and renamed over it, whose temporary name nobody sees).
    void Replacing(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        if (model_ == NameLoss::None) return;
        seen_.insert(path);
        Change change{Kind::Replace, path, {}, {}, false, Folders(path, path)};
        change.hadOld = Read(path, change.old);
        pending_.push_back(std::move(change));
    }

    // Before `path` is removed.
    void Deleting(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        if (model_ == NameLoss::None) return;
        seen_.insert(path);
        Change change{Kind::Delete, path, {}, {}, false, Folders(path, path)};
        if (!Read(path, change.old)) return; // nothing there to remove
        pending_.push_back(std::move(change));
    }

    // After `path` was made anew.
    void Created(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        if (model_ == NameLoss::None) return;
        seen_.insert(path);
        pending_.push_back(Change{Kind::Create, path, {}, {}, false, Folders(path, path)});
    }

    // Before a file's contents are written through a layer that does not
    // tell whether it made the file: a file first met here that was made
    // since Start counts as new (Created), once.
    void Writing(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        if (model_ == NameLoss::None || !written_.insert(path).second) return;
        seen_.insert(path);
        struct statx info {};
        if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &info) != 0 ||
            !(info.stx_mask & STATX_BTIME))
            return; // a file system that keeps no birth time: the file counts as old
        const bool born = info.stx_btime.tv_sec > started_.tv_sec ||
                          (info.stx_btime.tv_sec == started_.tv_sec && info.stx_btime.tv_nsec >= started_.tv_nsec);
        if (born) pending_.push_back(Change{Kind::Create, path, {}, {}, false, Folders(path, path)});
    }

    // After the folder `folder` was synced.
    void FolderSynced(const std::string& folder)
    {
        std::lock_guard lock(mutex_);
        ::clock_gettime(CLOCK_REALTIME, &lastSync_);
        folderSynced_[Canonical(folder)] = lastSync_;
        if (model_ == NameLoss::WholeFileSystem) {
            std::erase_if(pending_, [](const Change& change) { return change.kind != Kind::Overwrite; });
            return;
        }
        for (Change& change : pending_)
            if (change.kind != Kind::Overwrite) change.unsynced.erase(Canonical(folder));
        std::erase_if(pending_,
                      [](const Change& change) { return change.kind != Kind::Overwrite && change.unsynced.empty(); });
    }

    // After the contents of `path` were synced: its writes last, and under
    // WholeFileSystem every earlier name too.
    void FileSynced(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        ::clock_gettime(CLOCK_REALTIME, &lastSync_);
        std::erase_if(pending_, [&](const Change& change) {
            return change.kind == Kind::Overwrite ? change.path == path : model_ == NameLoss::WholeFileSystem;
        });
    }

    // `path` is written in place (a database engine's file): a cut at one of
    // its writes loses the writes not made last, never the whole file.
    // Kept for the life of the process, since a handle opened before a
    // step's record started writes on in it.
    void WrittenInPlace(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        inPlace_.insert(path);
    }
    bool IsWrittenInPlace(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        return inPlace_.count(path) != 0;
    }

    // Before `amount` bytes of `path` at `offset` are written in place, or
    // (`amount` < 0) before `path` is cut to `offset` bytes.
    void Overwriting(const std::string& path, std::int64_t offset, std::int64_t amount)
    {
        std::lock_guard lock(mutex_);
        if (model_ == NameLoss::None) return;
        Change change{Kind::Overwrite, path, {}, {}, false, {}};
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return;
        change.size = info.st_size;
        change.offset = amount < 0 ? offset : std::min<std::int64_t>(offset, info.st_size);
        const std::int64_t end = amount < 0 ? info.st_size : std::min<std::int64_t>(offset + amount, info.st_size);
        if (end > change.offset) {
            change.old.resize(static_cast<std::size_t>(end - change.offset));
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::pread(fd, change.old.data(), change.old.size(), change.offset) !=
                              static_cast<ssize_t>(change.old.size()))
                change.old.clear();
            if (fd >= 0) ::close(fd);
        }
        pending_.push_back(std::move(change));
    }

    // The power cut: undoes every change not made last, newest first.
    void LoseUnsynced()
    {
        std::lock_guard lock(mutex_);
        LoseUnseen();
        for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) Undo(*it);
        pending_.clear();
    }

    // Files whose path begins with `prefix` are watched for being made
    // behind the record's back (empty: none). Kept across Start, for the
    // life of the process or until set again.
    void WatchUnseen(const std::string& prefix)
    {
        std::lock_guard lock(mutex_);
        unseenPrefix_ = prefix;
    }

    // How many name changes a cut now would undo.
    std::size_t PendingCount()
    {
        std::lock_guard lock(mutex_);
        return pending_.size();
    }

private:
    enum class Kind { Rename, Replace, Delete, Create, Overwrite };
    struct Change {
        Kind kind;
        std::string path; // renamed from, removed or made
        std::string to;   // renamed to
        std::string old;  // what was removed, or what the rename replaced
        bool hadOld;
        std::set<std::string> unsynced; // folders still to sync for it to last
        std::int64_t offset = 0;        // where the bytes written over begin
        std::int64_t size = 0;          // the file's size before the write
    };

    static bool Before(const struct timespec& a, const struct timespec& b)
    {
        return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
    }

    // The watched files made since Start that no note named: their content
    // never synced, their name made last only by a later sync.
    void LoseUnseen()
    {
        if (unseenPrefix_.empty() || model_ == NameLoss::None) return;
        const std::string folder = platform::sys::DirectoryOf(unseenPrefix_);
        const auto synced = folderSynced_.find(Canonical(folder));
        const struct timespec lastLasting = model_ == NameLoss::WholeFileSystem ? lastSync_
                                            : synced != folderSynced_.end() ? synced->second
                                                                            : timespec{};
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) return;
        std::vector<std::string> unseen;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string path = folder + "/" + entry->d_name;
            if (path.rfind(unseenPrefix_, 0) == 0 && seen_.count(path) == 0) unseen.push_back(path);
        }
        ::closedir(dir);
        for (const std::string& path : unseen) {
            struct statx info {};
            if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &info) != 0 ||
                !(info.stx_mask & STATX_BTIME))
                continue;
            const struct timespec born{static_cast<time_t>(info.stx_btime.tv_sec), info.stx_btime.tv_nsec};
            if (Before(born, started_)) continue;
            static_cast<void>(::truncate(path.c_str(), 0));
            if (!Before(born, lastLasting)) ::unlink(path.c_str());
        }
    }

    static std::string Canonical(const std::string& folder)
    {
        std::string trimmed = folder;
        while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
        char resolved[PATH_MAX];
        return ::realpath(trimmed.c_str(), resolved) ? std::string(resolved) : trimmed;
    }

    static std::set<std::string> Folders(const std::string& a, const std::string& b)
    {
        return {Canonical(platform::sys::DirectoryOf(a)), Canonical(platform::sys::DirectoryOf(b))};
    }

    static bool Read(const std::string& path, std::string& content)
    {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
        return platform::sys::ReadWholeFile(path, content) == ERROR_SUCCESS;
    }

    static void Write(const std::string& path, const std::string& content)
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return;
        for (std::size_t at = 0; at < content.size();) {
            const ssize_t n = ::write(fd, content.data() + at, content.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }

    static void Undo(const Change& change)
    {
        switch (change.kind) {
        case Kind::Rename:
            // The old name comes back with what it holds now; the new one
            // holds what it held before, or is gone.
            ::rename(change.to.c_str(), change.path.c_str());
            if (change.hadOld) Write(change.to, change.old);
            break;
        case Kind::Replace:
            if (change.hadOld)
                Write(change.path, change.old);
            else
                ::unlink(change.path.c_str());
            break;
        case Kind::Delete:
            if (::access(change.path.c_str(), F_OK) != 0) Write(change.path, change.old);
            break;
        case Kind::Create: ::unlink(change.path.c_str()); break;
        case Kind::Overwrite: {
            // Best effort: a byte not put back is found by the check after the cut.
            const int fd = ::open(change.path.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0) break;
            if (!change.old.empty()) static_cast<void>(::pwrite(fd, change.old.data(), change.old.size(), change.offset));
            static_cast<void>(::ftruncate(fd, change.size));
            ::close(fd);
            break;
        }
        }
    }

    std::mutex mutex_;
    NameLoss model_ = NameLoss::None;
    std::vector<Change> pending_;
    std::set<std::string> written_; // files Writing has met
    struct timespec started_ {};
    std::set<std::string> inPlace_; // files written in place (WrittenInPlace)
    std::set<std::string> seen_;    // files any note named since Start
    std::string unseenPrefix_;      // WatchUnseen
    struct timespec lastSync_ {};   // the last sync of anything
    std::map<std::string, struct timespec> folderSynced_; // the last sync of each folder
};

} // namespace beacon::testing
