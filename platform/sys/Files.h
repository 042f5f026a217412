#pragma once
// File checks and operations with the Windows error numbers callers test:
// each returns ERROR_SUCCESS (0) or the mapped error (ERROR_FILE_NOT_FOUND 2,
// ERROR_PATH_NOT_FOUND 3, ERROR_ACCESS_DENIED 5, ERROR_DISK_FULL 112, ...).
// Paths are UTF-8.
#include "platform/sys/WinError.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::sys {

// Whether `path` names an existing file or folder that can be reached:
// 0, ERROR_FILE_NOT_FOUND (also when a folder on the way is missing, as the
// database broker's "is missing" check wants), ERROR_ACCESS_DENIED, or another
// mapped error.
DWORD CheckFile(const std::string& path);

// Whether `path` is an existing regular file / folder.
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// Copies a regular file. With failIfExists an existing target gives
// ERROR_FILE_EXISTS; otherwise the target is replaced atomically (written
// beside it, then renamed), so a failed copy never leaves half a target.
// The content is streamed in pieces of c_copyChunkBytes, whatever its size.
inline constexpr std::size_t c_copyChunkBytes = 64 * 1024;
DWORD CopyFile(const std::string& from, const std::string& to, bool failIfExists);

// Gives a file the permissions a file this process makes anew gets (read
// and write for its owner, read for the others, less the process's umask),
// as the database engine gives a new database: a copy that took the mode of
// a read-only source becomes writable. The file seam is asked first
// (FileOperation::SetMode). Where the file system refuses the change (one
// that keeps no modes, as FAT), the file needs only to be writable: not
// marked read-only (ERROR_ACCESS_DENIED) and opened for writing (its error).
DWORD SetNewFileMode(const std::string& path);

// Moves (renames) a file; across file systems it copies and deletes. An
// existing target is replaced only with replaceExisting, else ERROR_ALREADY_EXISTS.
DWORD MoveFile(const std::string& from, const std::string& to, bool replaceExisting = false);

// Deletes a file (not a folder).
DWORD DeleteFile(const std::string& path);

// Creates an empty file under a name no file has yet: `base`, or else `base`
// followed by "-1", "-2", ... The name is taken exclusively, so an existing
// file is never replaced, whoever made it. The name made goes to `made`.
DWORD CreateUniqueFile(const std::string& base, std::string& made);

// Creates an empty file where no file has the name `path`; the file seam is
// asked once it is made (FileOperation::Write with `path` as `from`: a new
// file), and a fault there removes it again. A
// file system mounted read-only gives ERROR_WRITE_PROTECT: the medium's
// write protection, told apart from a refused access.
DWORD CreateNewFile(const std::string& path);

// Whether files can be made in `folder`: ERROR_WRITE_PROTECT on a file
// system mounted read-only, the mapped error where this process may not
// write there, else 0. The file seam is asked first (FileOperation::Write
// with the folder as `from`). Nothing is made.
DWORD CheckFolderWritable(const std::string& folder);

// Creates a folder and every missing parent; an existing folder is success.
// Each folder made lasts across a power cut before this returns (its parent
// is synced); a sync that fails is told. A file system mounted read-only
// gives ERROR_WRITE_PROTECT, as for a new file.
DWORD CreateDirectories(const std::string& path);

// Free bytes available to this user on the file system holding `path`, or
// the answer a test set (ScopedFreeDiskSpace, FileFaults.h).
DWORD GetFreeDiskSpace(const std::string& path, std::uint64_t& freeBytes);

// Writes `data` to `path` atomically: temporary file beside it, fsync,
// rename, fsync of the folder. Readers see the old or the new content, never
// a mixture. The file seam (FileFaults.h) is asked at each of its calls
// that write, as FileOperation::Write with the temporary as `from`: the
// temporary's creation, each piece of c_copyChunkBytes, its flush, and the
// rename (with `path` as `to`); the folder's sync after the rename asks it
// as FileOperation::SyncFolder. A fault, or a folder sync that fails,
// leaves `path` as it was (PutInPlace) and removes the temporary.
DWORD WriteFileAtomically(const std::string& path, const std::string& data);

// WriteFileAtomically through a temporary its caller named (made anew: a
// name another file has fails the write), so that a step can write the name
// down before the file is made (StepNote.h); empty `temp`: a name of its own.
DWORD WriteFileAtomicallyThrough(const std::string& path, const std::string& temp, const std::string& data);

// Appends `data` to the file `path`, making it where there is none, and
// syncs it: what is appended lasts across a power cut before this returns,
// the file's name too where it was made (its folder is synced). The file
// seam is asked before the write and before the flush, as
// FileOperation::Write with `path` as `from`. A failure is told; what an
// append cut short left stays (a reader takes a last line without its end
// as cut).
DWORD AppendToFile(const std::string& path, const std::string& data);

// Reads a whole file into `data`.
DWORD ReadWholeFile(const std::string& path, std::string& data);

// Folder part of a path ("/a/b/c.so" -> "/a/b"; "c.so" -> ".").
std::string DirectoryOf(const std::string& path);
// Flushes the folder that holds `path`, so that a rename, a removal or a new
// file in it lasts across a power cut. The file seam is asked first
// (FileOperation::SyncFolder, the folder as `from`). A folder that cannot be
// opened or flushed gives its mapped error: a step whose name change was not
// made last has not been done.
[[nodiscard]] DWORD SyncDirectoryOf(const std::string& path);

// Puts the finished file `temp` in the place of `path` (replacing a file
// there in one step, so that readers see the old content or the new) and
// syncs their folder, so that the new name lasts across a power cut. A
// folder sync that fails fails the step as a failed write does: `path`
// gets back what it held (or goes, where there was nothing), `temp` holds
// the new content again for its caller to remove, and the sync's error is
// returned. Only on a file system that cannot exchange two names does a
// replaced file stay replaced after a failed sync; the error is told all
// the same. The rename itself is not asked of the file seam (the atomic
// write asks it as a Write naming `path`).
DWORD PutInPlace(const std::string& temp, const std::string& path);

// PutInPlace for a file its caller wrote and synced itself: the rename is
// first asked of the file seam as FileOperation::Move from `temp` to `path`,
// whose fault is returned with nothing moved.
DWORD MoveIntoPlace(const std::string& temp, const std::string& path);

// Whether two paths name one file, however spelt: through symbolic links,
// "..", or as two hard links of one file (same device and inode). Where
// either file does not exist yet, the paths are compared with their folders
// resolved.
bool SameFile(const std::string& a, const std::string& b);

} // namespace platform::sys
