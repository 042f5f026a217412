#pragma once
// A database file moved or replaced by name, as a restore and its revert
// do. The database is its file and the files the engine keeps beside it
// (companionFiles): a journal or write-ahead log left under a name belongs
// to whatever file takes that name next, and the engine would write its
// pages over that file. So a file is moved only while it stands alone.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/sys/WinError.h"

struct sqlite3;

namespace platform::db {

// A database file held by this process alone. Taking it proves, with the
// engine's own locks (which are per process), that no other program holds
// the file: a read, a write or a write-ahead log kept open. The engine
// puts back a transaction that a killed writer left in a hot journal and
// folds a write-ahead log into the file; what remains of its companion
// files then belongs to nothing and is removed. While held, the file
// stands alone, and other programs wait for it or are refused. Every
// connection of this process on the file must be closed before.
class HeldDatabaseFile {
public:
    // Throws DbError: with systemError ERROR_SHARING_VIOLATION while another
    // program holds the file (after a short wait for it), the mapped file
    // error when the file cannot be opened, the engine's code otherwise.
    explicit HeldDatabaseFile(const std::filesystem::path& database);
    ~HeldDatabaseFile();
    HeldDatabaseFile(const HeldDatabaseFile&) = delete;
    HeldDatabaseFile& operator=(const HeldDatabaseFile&) = delete;

private:
    sqlite3* db_ = nullptr;
};

// Moves a database file (platform::sys::MoveFile, its errors and injected
// faults) while it and the database file it replaces are held
// (HeldDatabaseFile), so that no journal or log stays behind under either
// name and none is found under `to` for the moved file. A file at `to` that
// is no database is replaced as a plain file. ERROR_SHARING_VIOLATION while
// another program holds either file; ERROR_ALREADY_EXISTS when a journal or
// log lies under `to` without its database, and nothing is moved. A move
// made is synced (the folders of both names), so that it lasts across a
// power cut before the caller's next step. A folder sync that fails fails
// the move, though the file already has its new name (and a file it
// replaced is gone): a caller that goes on finds where it is by its names.
DWORD moveDatabaseFile(const std::filesystem::path& from, const std::filesystem::path& to, bool replaceExisting);

// How far a replacement went, as its marker says. The marker holds it in
// one byte, rewritten in place and synced before each step, so that the
// next start knows from the marker alone what to complete or undo; device
// and file numbers are not trusted (a device may be numbered anew at a
// reboot, a folder may be copied).
enum class ReplacementStage : char {
    Copying = 'C',     // the copy is made beside the database; the database is untouched
    MovingAside = 'A', // the database moves to the kept file
    PlacingCopy = 'P', // the database is kept aside (synced); the copy moves into its place
    Done = 'D',        // the copy is the database in use; the kept file waits for a revert
    Reverting = 'R',   // the kept file moves back into the database's place
};

// The replacement of a database by a copy of another file, made as two
// moves: the database aside to a kept file, the copy into its place. Before
// the copy is made, a marker beside the database ("<database>.replacing",
// synced) names the kept file and the copy and says how far the replacement
// went (ReplacementStage); the object holds a lock on the marker while it
// lives, and the marker goes (synced) when the replacement is undone, or
// after a completed one once the kept file is no longer wanted (end). A
// marker whose lock nobody holds was left by a step that was cut (a power
// cut, a killed process, an object that ended without end):
// settleDatabaseReplacement finds it before the database is opened and
// completes or undoes what it says. So at every cut a database is in place
// or is put back, and the copy and what was made beside it go.
class DatabaseReplacement {
public:
    DatabaseReplacement(std::filesystem::path database, std::filesystem::path kept, std::filesystem::path copy);
    // Lets the lock go; a marker not ended stays for the settling.
    ~DatabaseReplacement();
    DatabaseReplacement(const DatabaseReplacement&) = delete;
    DatabaseReplacement& operator=(const DatabaseReplacement&) = delete;

    // Writes the marker beside the database at Copying (beside, synced,
    // renamed, the folder synced) and takes its lock; a marker this object
    // holds is replaced, and `copy` (when given) is the new copy. The file
    // seam's Write fault for the marker (its new file, renamed over the
    // marker) fails it before anything is written; a folder sync that fails
    // fails it.
    DWORD begin(std::optional<std::filesystem::path> copy = std::nullopt);
    // Writes `stage` into the held marker and syncs it; the file seam is
    // asked before the write and before the flush (FileOperation::Write with
    // the marker as both `from` and `to`: a write in place). On failure the
    // step must not go on. A flush that fails leaves the byte written but
    // not made last: stage() says it, and the next start may find it or the
    // stage before; a caller that does not go on writes the stage it stands
    // at back (advance again), and where that fails too, cannot know which
    // one the next start finds.
    DWORD advance(ReplacementStage stage);
    ReplacementStage stage() const { return stage_; }
    // Whether the last advance failed as on a handle the share's client
    // dropped when it reconnected (platform::db::handleDropped).
    bool dropped() const { return droppedErrno_ != 0; }
    // In place of a handle the share's client dropped: the marker is opened
    // anew by its name, once what it holds proves it this object's (its
    // text as begin wrote it, whatever its stage byte), and locked there
    // (the dropped handle goes first, and its lock with it). The caller
    // proves the hold on the database first. ERROR_INVALID_DATA where the
    // marker holds something else, and the dropped handle stays;
    // ERROR_SHARING_VIOLATION where another step of this workstation took
    // the marker's lock meanwhile, and this object holds no marker any more.
    DWORD openAnew();
    // Removes the copy and what was made beside it, as the settling does.
    DWORD removeCopy();
    // Removes the copy and what was made beside it (as the settling does),
    // then the marker (each through the file seam's Delete), and syncs the
    // folder. On failure the marker stays, locked while the object lives.
    DWORD end();
    bool begun() const { return fd_ >= 0; }

    static std::filesystem::path markerPath(const std::filesystem::path& database);

private:
    std::filesystem::path database_, kept_, copy_;
    int fd_ = -1; // the marker, locked
    ReplacementStage stage_ = ReplacementStage::Copying;
    int droppedErrno_ = 0; // the last advance's, where its handle was dropped
};

// What settleDatabaseReplacement found and did.
struct SettledReplacement {
    bool found = false;          // a marker left by a cut step
    bool putBack = false;        // the kept database was moved back into place
    bool inPlace = false;        // the file in the database's place is the one to use (no restore's copy to undo)
    bool restored = false;       // that file is the replacement's copy: the replacement was complete
    DWORD error = ERROR_SUCCESS; // a step of the settling failed; the marker stays for the next try
    std::string text;            // for the error log: what was found and done
};

// Settles a replacement of `database` that a cut left (see
// DatabaseReplacement), by what its marker says. A database that is missing
// while the kept file is there is always put back. Otherwise, while the
// copy was placed or the kept file was moving back (PlacingCopy,
// Reverting), the kept file goes back into place, over the copy if that was
// moved in; before (Copying, MovingAside) the database in place stays, and
// after a completed replacement (Done) the copy stays in use. A marker of
// the earlier form says only the kept database's device and file number:
// that file is put back while the numbers match. A kept file not put back
// is never removed here: it may be the only copy of the data before, and
// `text` says where it is. Then the copy, its journal, the temporary files
// of its making and the reference databases made beside it to check it are
// removed, and the marker last (the folder synced). A marker locked by a
// step that still runs, here or in another process, is left alone.
SettledReplacement settleDatabaseReplacement(const std::filesystem::path& database);

} // namespace platform::db
