#pragma once
// A seam through which tests make file operations fail the way a full disk,
// a refused access or a broken medium would, without needing one. While a
// fault is set, every copy, move or delete it matches fails at once with the
// fault's Windows error number and changes nothing. Process-wide, like the
// clock: the modules of a process share it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/sys/WinError.h"

namespace platform::sys {

// Write is a write, flush or cut of a file's contents: WriteFileAtomically
// asks it, as the tests' file layer under the database engine does. Read is
// one read of a piece of a file's contents by a snapshot, of the file or of
// its copy (`from` names the one read), before it runs: a fault may fail it,
// count it, or hold it while a test does something meanwhile. The older
// tables' engine asks it too, before it opens a table's file or memo file
// and before it reads a commit record, only to be held or counted: a failure
// given there is not taken (a full disk set for writes reads on). SyncFolder
// is the flush of a folder (`from` names it) that makes its renames,
// removals and new files last across a power cut; a fault fails it.
// SetMode is the change of a file's mode (`from` names it), which a file
// system that keeps no modes refuses; a fault refuses it as such a one does.
enum class FileOperation { Copy, Move, Delete, Write, Read, SyncFolder, SetMode };

// Decides whether one operation fails: ERROR_SUCCESS lets it run, any other
// value is the error it fails with. `to` is empty for a delete.
using FileFault = std::function<DWORD(FileOperation operation, const std::string& from, const std::string& to)>;

// Sets the fault for the whole process; an empty one restores normal work.
void SetFileFault(FileFault fault);

// The error the fault in place gives an operation (ERROR_SUCCESS without a
// fault). The file operations of this layer ask it first; other layers that
// copy files their own way (the database's online backup) ask it too.
DWORD InjectedFileFault(FileOperation operation, const std::string& from, const std::string& to = {});

// Sets a fault for a scope and puts the previous one back afterwards.
class ScopedFileFault {
public:
    explicit ScopedFileFault(FileFault fault);
    ~ScopedFileFault();
    ScopedFileFault(const ScopedFileFault&) = delete;
    ScopedFileFault& operator=(const ScopedFileFault&) = delete;

private:
    FileFault previous_;
};

// What GetFreeDiskSpace answers for every path while set, in place of the
// file system's figure: an error, or a number of free bytes.
struct FreeDiskSpace {
    DWORD error = ERROR_SUCCESS;
    std::uint64_t freeBytes = 0;
};

// The answer in place, if any.
std::optional<FreeDiskSpace> InjectedFreeDiskSpace();

// Sets the answer for a scope and puts the previous one back afterwards.
class ScopedFreeDiskSpace {
public:
    explicit ScopedFreeDiskSpace(FreeDiskSpace answer);
    ~ScopedFreeDiskSpace();
    ScopedFreeDiskSpace(const ScopedFreeDiskSpace&) = delete;
    ScopedFreeDiskSpace& operator=(const ScopedFreeDiskSpace&) = delete;

private:
    std::optional<FreeDiskSpace> previous_;
};

} // namespace platform::sys
