#pragma once
// One hive file shared by every thread and process. Reads bring the cached
// tree up to date with the file. Changes are made on the cached tree at once
// (this process reads them back straight away) and kept pending; Flush writes
// them: under the file lock it re-reads the file, makes the pending changes
// again on top of what other processes wrote, and replaces the file
// atomically (temporary file, fsync, rename), so another process reads the
// old file or the new one, never a part. Temporary files that killed writers
// left are removed by a later write (platform/sys/LeftFiles.h).
//
// Pending changes are also written when the process exits normally and
// before it forks (a child sees what its parent changed; it never writes its
// parent's changes a second time). When that write before a fork fails, the
// parent's next flush (of any key of the hive, or the end of its batch)
// reports the failure. A process killed before a flush loses its pending
// changes, and only those.
#include "platform/registry/Hive.h"

#include "HiveChange.h"
#include "HiveTree.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform::sys {
class ExclusiveFileLock;
}

namespace platform::registry {

class HiveStore {
public:
    // The store of a hive file (one per file path in the process).
    static HiveStore& For(const std::string& path);
    // Flushes every store of the process; the first failure is returned with
    // its text in `why` (the calling thread's last error is left alone).
    static DWORD FlushAll(std::string& why);

    // Runs `read` on the current tree. Returns the read's result, or the
    // file's failure (ERROR_BADDB for a damaged file, ERROR_ACCESS_DENIED, ...).
    DWORD Read(const std::function<DWORD(const RegNode&)>& read);
    // Runs `plan` on the current tree. When it succeeds, the changes it
    // listed are made and kept pending; on failure nothing changes.
    DWORD Change(const std::function<DWORD(const RegNode&, std::vector<HiveChange>&)>& plan);
    // Writes the pending changes. When they cannot be written (a damaged or
    // unwritable file) they are dropped and this process sees the file as it is.
    DWORD Flush();

    // Whether the file is damaged, and where.
    bool FindDamage(HiveDamage& damage);
    // Renames the file aside while it is damaged (Hive.h, SetDamagedHiveAside).
    DWORD SetAside(std::string& keptAs, std::string& why);

    const std::string& Path() const { return path_; }

private:
    explicit HiveStore(std::string path) : path_(std::move(path)) {}
    // ERROR_PATH_NOT_FOUND, with its text, when the hive has no file name.
    DWORD NoHomeFolder(std::string& why) const;
    // Reads the file: `exists` false and "" for a missing file.
    DWORD ReadFile(std::string& text, bool& exists, std::string& why) const;
    // Makes the tree the file's content plus the pending changes.
    DWORD Rebuild(const std::string& text, bool exists, std::string& why);
    DWORD Refresh(std::string& why);
    DWORD FlushLocked(std::string& why);
    // The failure of taking the writer lock, with its text in `why`.
    DWORD LockError(const sys::ExclusiveFileLock& fileLock, std::string& why) const;
    // FlushLocked, then the failure of the write made before a fork, if any,
    // which this write reports unless it fails itself.
    DWORD FlushReporting(std::string& why);

    friend class HiveForkGuard;

    std::string path_;
    std::mutex mutex_;
    std::string text_;   // file content the tree was parsed from
    bool exists_ = false; // whether that file existed
    bool loaded_ = false;
    RegNode root_; // the file's tree with the pending changes made on it
    std::vector<HiveChange> pending_;
    // The write before a fork that failed, not reported yet.
    DWORD failedAtFork_ = 0;
    std::string failedAtForkWhy_;
};

// Records the details of the calling thread's last failure.
void SetLastRegistryError(std::string text);

// The first name beside `path` for its damaged copy that no file has.
std::string FreeDamagedCopyName(const std::string& path);

} // namespace platform::registry
