#pragma once
// The files of a database's holder record (HolderRecord.h) beside its lock
// file: the record made so that nobody sees it without its content and a
// power cut leaves it whole or not there, removed only while it is still
// its holder's, and the maker of a file whose content cannot tell it.
// Each call that writes a file or changes a name asks the file seam first
// (platform/sys/FileFaults.h): tests fail or cut the record's steps there.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/HolderRecord.h"

namespace platform::db::detail {

// Names beside the record: "<record>.new-<maker's mark>" for a record being
// made (and kept as the second name of one made without content),
// "<record>.gone-<token>" for one moved aside to be removed.
inline constexpr const char* kMadeInfix = ".new-";
inline constexpr const char* kGoneInfix = ".gone-";

std::string newToken();

// The mode of a file beside the lock file: read and write for its maker,
// read for whoever may read the lock file, as whoever may open the database
// must; whatever the process's umask.
mode_t modeBeside(const std::filesystem::path& lockFile);

struct MadeRecord {
    enum class Outcome { Placed, Taken, Failed };
    Outcome outcome = Outcome::Failed;
    bool whole = true;            // placed with its content; else empty, on a full disk
    int file = -1;                // placed without content: its file, kept open
    std::filesystem::path madeAs; // placed without content: its second name, which tells whose it is
    int error = 0;                // failed: the errno
    std::string step;             // failed: what could not be done to it
};

// Makes `record` for `mine`: written whole under a name of its own beside
// it, synced, then linked to the record's name (which fails where a record
// is there: Taken). Where the disk has no room for
// its content, the record is made empty and keeps that name beside it.
// On a file system without hard links the record is made under its own
// name with an exclusive create instead, once the name it was first made
// under is made last; that name stays beside it until it holds its content.
MadeRecord makeRecord(const std::filesystem::path& record, const HolderRecord& mine, mode_t mode);

// The record at `path`: its text (`info` the file's status, `changedUtc`
// when it last changed, `bornUtc` when it was made where the file system
// tells it, else 0; both on the file system's clock), 0; or the errno
// (ENOENT where there is none).
int readRecord(const std::filesystem::path& path, std::string& text, std::int64_t* changedUtc = nullptr,
               struct stat* info = nullptr, std::int64_t* bornUtc = nullptr);

// Who made the record without content at `record` (`info` its status): the
// mark of the second name it keeps beside it. One made in place has no
// second name: the names records were first made under beside it tell, and
// where they name several, one that `ended` does not pass. Nothing where
// no name tells.
std::optional<HolderRecord> makerOf(const std::filesystem::path& record, const struct stat& info,
                                    const std::function<bool(const HolderRecord&)>& ended);

bool sameFile(const struct stat& a, const struct stat& b);

// Whether the file at `path` is the record beside `record` that a hold made
// without content and keeps open as `fd`, with `madeAs` the name that tells
// whose it is (its second name, or the name it was first made under where
// it was made in place). The same file is the hold's. A share that gives
// each name of a file its own inode (sshfs) cannot tell it so: there it is
// told by what it holds and by the names that mark it: empty, with the
// hold's own name still beside the record and no other maker's, which would
// mark a record made in its place or a claim being made now (Unsure, as
// where the share fails the look).
enum class Whose { Own, Another, Unsure };
Whose whoseWithoutContent(const std::filesystem::path& record, const std::filesystem::path& path, int fd,
                          const std::filesystem::path& madeAs);

// Removes the record at `record` only if `whose` says that the file, moved
// aside first, is still the caller's (0); kNotOurs where it is another's,
// or the errno that kept it from telling (a share that fails the read): a
// record that is not told the caller's is put back in its place, never
// removed. 0, kNotOurs, or the errno that stopped it. The folder is not
// synced here.
inline constexpr int kNotOurs = -1;
int removeIfOurs(const std::filesystem::path& record, const std::function<int(const std::filesystem::path&)>& whose);

// Removes `file`, asking the file seam first: whether it went.
bool removeFile(const std::filesystem::path& file);

// The names beside `record` that begin with the record's name and `infix`.
std::vector<std::string> namesBeside(const std::filesystem::path& record, const char* infix);

// Flushes the folder of `path` so that its name changes last: 0 or an errno.
int syncFolderOf(const std::filesystem::path& path);

} // namespace platform::db::detail
