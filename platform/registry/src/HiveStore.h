#pragma once
// One hive file shared by every thread and process: reads bring the cached
// tree up to date with the file; changes run under the file lock and are
// written back atomically before they count.
#include "HiveTree.h"

#include <functional>
#include <mutex>
#include <string>

namespace platform::registry {

class HiveStore {
public:
    // The store of a hive file (one per file path in the process).
    static HiveStore& For(const std::string& path);

    // Runs `read` on the current tree. Returns the read's result, or the
    // file's failure (ERROR_BADDB for a damaged file, ERROR_ACCESS_DENIED, ...).
    DWORD Read(const std::function<DWORD(const RegNode&)>& read);
    // Runs `change` on the current tree under the file lock; when it succeeds
    // and changed the tree (its text differs), the file is replaced. On any
    // failure the file stays as it was.
    DWORD Change(const std::function<DWORD(RegNode&)>& change);

    const std::string& Path() const { return path_; }

private:
    explicit HiveStore(std::string path) : path_(std::move(path)) {}
    // ERROR_PATH_NOT_FOUND, with its text, when the hive has no file name.
    DWORD NoHomeFolder() const;
    DWORD Refresh();

    std::string path_;
    std::mutex mutex_;
    std::string text_; // file content the tree was parsed from
    bool loaded_ = false;
    RegNode root_;
};

// Records the details of the calling thread's last failure.
void SetLastRegistryError(std::string text);

} // namespace platform::registry
