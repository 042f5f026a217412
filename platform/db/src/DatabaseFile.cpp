#include "platform/db/DatabaseFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sstream>
#include <string_view>

#include "platform/db/Connection.h"
#include "platform/db/ShareRetry.h"
#include "platform/db/src/Session.h"
#include "platform/sys/FileFaults.h"
#include "platform/sys/FileModes.h"
#include "platform/sys/Files.h"
#include "platform/sys/LeftFiles.h"
#include "platform/sys/WholeFileLock.h"

namespace platform::db {

namespace {

// How long another program's read or write is waited for: an ordinary one
// ends well within it.
constexpr int kHoldWaitMs = 2000;

bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

} // namespace

HeldDatabaseFile::HeldDatabaseFile(const std::filesystem::path& database)
{
    const auto fail = [&](int rc, std::string text, DWORD systemError) {
        Error e{kErrEngine, rc, std::move(text) + " ('" + database.string() + "')", "HeldDatabaseFile"};
        e.systemError = systemError;
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(e);
    };
    const auto engineFailure = [&](int rc) {
        const int err = db_ ? sqlite3_system_errno(db_) : 0;
        std::string text = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        if (isBusy(rc)) fail(rc, "The database is held by another program: " + text, ERROR_SHARING_VIOLATION);
        fail(rc, text, err ? platform::sys::Win32ErrorFromErrno(err) : 0);
    };
    struct stat st {};
    if (::stat(database.c_str(), &st) != 0) {
        const int err = errno;
        fail(SQLITE_CANTOPEN, std::string("Could not find the database: ") + std::strerror(err),
             platform::sys::Win32ErrorFromErrno(err));
    }
    int rc = sqlite3_open_v2(database.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) engineFailure(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kHoldWaitMs);
    if ((rc = detail::makeCommitsLast(db_)) != SQLITE_OK) engineFailure(rc);
    // The first read puts back a hot journal and finds a write-ahead log;
    // leaving the log needs every other program's handle gone (the engine
    // refuses at once otherwise) and folds it into the file.
    std::string mode;
    rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(
            db_, "PRAGMA journal_mode = DELETE",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                return 0;
            },
            &mode, nullptr);
    if (rc == SQLITE_OK && mode != "delete")
        fail(SQLITE_BUSY, "The database's write-ahead log is held by another program", ERROR_SHARING_VIOLATION);
    // No other program reads or writes while this lock lasts.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) engineFailure(rc);
    // A log still there is another program's; a journal or index left now
    // belongs to no one.
    for (const std::filesystem::path& companion : companionFiles(database)) {
        const bool log = companion.string().ends_with("-wal");
        if (log && ::access(companion.c_str(), F_OK) == 0)
            fail(SQLITE_BUSY, "The database's write-ahead log is held by another program", ERROR_SHARING_VIOLATION);
        if (!log && ::unlink(companion.c_str()) != 0 && errno != ENOENT) {
            const int err = errno;
            fail(SQLITE_IOERR, "Could not remove '" + companion.string() + "': " + std::strerror(err),
                 platform::sys::Win32ErrorFromErrno(err));
        }
    }
}

HeldDatabaseFile::~HeldDatabaseFile()
{
    if (!db_) return;
    // Nothing was written: ending the transaction only lets the lock go.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
}

namespace {

// One try of moveDatabaseFile. `again` says that holding a file failed as
// a read on a handle the share's client dropped fails (an I/O error, or a
// damaged file where the engine read EIO): nothing was moved, and both
// files may be held anew.
DWORD moveHeld(const std::filesystem::path& from, const std::filesystem::path& to, bool replaceExisting, bool& again)
{
    again = false;
    try {
        const HeldDatabaseFile moved(from);
        std::optional<HeldDatabaseFile> replaced;
        struct stat st {};
        if (replaceExisting && ::stat(to.c_str(), &st) == 0) {
            try {
                replaced.emplace(to);
            } catch (const DbError& e) {
                if ((e.nativeError() & 0xff) != SQLITE_NOTADB) throw;
            }
        }
        if (!replaced)
            for (const std::filesystem::path& companion : companionFiles(to))
                if (::access(companion.c_str(), F_OK) == 0) return ERROR_ALREADY_EXISTS;
        if (const DWORD error = platform::sys::MoveFile(from.string(), to.string(), replaceExisting)) return error;
        // A move not made last may be taken back by a power cut: a folder
        // sync that fails fails the move, though the file has its new name.
        DWORD synced = platform::sys::SyncDirectoryOf(to.string());
        if (!synced && !platform::sys::SameFile(platform::sys::DirectoryOf(from.string()),
                                                platform::sys::DirectoryOf(to.string())))
            synced = platform::sys::SyncDirectoryOf(from.string());
        return synced;
    } catch (const DbError& e) {
        // The engine tells a read that failed with EIO as a damaged file.
        again = (e.nativeError() & 0xff) == SQLITE_IOERR || (e.nativeError() & 0xff) == SQLITE_CORRUPT;
        return e.systemError() ? e.systemError() : ERROR_GEN_FAILURE;
    }
}

} // namespace

DWORD moveDatabaseFile(const std::filesystem::path& from, const std::filesystem::path& to, bool replaceExisting)
{
    bool again = false;
    DWORD error = moveHeld(from, to, replaceExisting, again);
    // Both files are held anew, on handles opened after the share came back.
    if (again)
        tryAgainWhileShareReconnects([&] {
            error = moveHeld(from, to, replaceExisting, again);
            return !again;
        });
    return error;
}

namespace {

namespace fs = std::filesystem;

constexpr const char* kMarkerHead = "database replacement";
// The stage byte's line comes first after the head, so that the byte has a
// fixed place in the file and is rewritten in place.
constexpr const char* kStageKey = "stage\t";
constexpr off_t kStageOffset =
    static_cast<off_t>(std::string_view(kMarkerHead).size() + 1 + std::string_view(kStageKey).size());

bool IsStage(char c)
{
    return std::string_view("CAPDR").find(c) != std::string_view::npos;
}

const char* StageName(ReplacementStage stage)
{
    switch (stage) {
    case ReplacementStage::Copying: return "before its moves";
    case ReplacementStage::MovingAside: return "while the database was moved aside";
    case ReplacementStage::PlacingCopy: return "while the copy was moved into place";
    case ReplacementStage::Done: return "after it was done";
    case ReplacementStage::Reverting: return "while it was reverted";
    }
    return "";
}

DWORD LastError() { return platform::sys::Win32ErrorFromErrno(errno); }

// The marker while it is written, under a name of its own: taken with its
// lock, so that a step running elsewhere is never written over.
fs::path NewMarkerPath(const fs::path& marker) { return marker.string() + ".new"; }

// Opens `path` and takes its lock without waiting: the descriptor, -1 when
// it cannot be opened (errno) or another step holds it (errno EWOULDBLOCK).
// The lock reaches only this workstation where the share's client keeps
// locks to itself: it tells steps of this workstation apart, and the hold
// on the database keeps out those of others.
int OpenLocked(const fs::path& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    if (const int err = platform::sys::TryLockWholeFile(fd); err != 0) {
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

void CloseLocked(int fd)
{
    platform::sys::UnlockWholeFile(fd);
    ::close(fd);
}

DWORD WriteAll(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? LastError() : ERROR_WRITE_FAULT;
        done += static_cast<std::size_t>(n);
    }
    return ERROR_SUCCESS;
}

// The marker's text at `stage`: the stage byte at kStageOffset.
std::string MarkerText(ReplacementStage stage, const fs::path& kept, const fs::path& copy)
{
    return std::string(kMarkerHead) + "\n" + kStageKey + static_cast<char>(stage) + "\nkept\t" + kept.string() +
           "\ncopy\t" + copy.string() + "\n";
}

// The whole of the file open as `fd`, read from its start: false on a
// failed read (errno).
bool ReadWhole(int fd, std::string& text)
{
    text.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// The files a cut replacement made beside its copy, named after the copy:
// its journal, the temporary files of copying it, and the reference
// databases made to check it ("<copy>.reference", "-1", ..., with journals).
bool MadeBesideCopy(const std::string& copyName, const std::string& name)
{
    if (name == copyName + "-journal") return true;
    if (platform::sys::AtomicWriteTemporaryWriter(copyName, name) != 0) return true;
    const std::string reference = copyName + ".reference";
    if (name.compare(0, reference.size(), reference) != 0) return false;
    std::string rest = name.substr(reference.size());
    if (rest.ends_with("-journal")) rest.resize(rest.size() - 8);
    return rest.empty() ||
           (rest.size() > 1 && rest[0] == '-' && rest.find_first_not_of("0123456789", 1) == std::string::npos);
}

// Removes the copy and what was made beside it (MadeBesideCopy) through
// the file seam: ERROR_SUCCESS, or the first failure with `failed` naming
// the file.
DWORD RemoveCopy(const fs::path& copy, std::string& failed)
{
    const std::string copyName = copy.filename().string();
    std::vector<fs::path> made{copy};
    std::error_code ec;
    for (fs::directory_iterator it(copy.parent_path(), ec), endIt; !ec && it != endIt; it.increment(ec))
        if (MadeBesideCopy(copyName, it->path().filename().string())) made.push_back(it->path());
    for (const fs::path& file : made) {
        const DWORD error = platform::sys::DeleteFile(file.string());
        if (error && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            failed = file.string();
            return error;
        }
    }
    return ERROR_SUCCESS;
}

} // namespace

DatabaseReplacement::DatabaseReplacement(fs::path database, fs::path kept, fs::path copy)
    : database_(std::move(database)), kept_(std::move(kept)), copy_(std::move(copy))
{}

DatabaseReplacement::~DatabaseReplacement()
{
    if (fd_ >= 0) CloseLocked(fd_);
}

fs::path DatabaseReplacement::markerPath(const fs::path& database) { return database.string() + ".replacing"; }

DWORD DatabaseReplacement::begin(std::optional<fs::path> copy)
{
    const fs::path marker = markerPath(database_), fresh = NewMarkerPath(marker);
    // The new marker is written beside and renamed over the marker.
    if (const DWORD fault =
            platform::sys::InjectedFileFault(platform::sys::FileOperation::Write, fresh.string(), marker.string()))
        return fault;
    // A marker there that this object does not hold belongs to a step not
    // settled yet.
    if (fd_ < 0 && ::access(marker.c_str(), F_OK) == 0) return ERROR_ALREADY_EXISTS;
    const int fd = OpenLocked(fresh, O_RDWR | O_CREAT);
    if (fd < 0) return errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : LastError();
    const fs::path newCopy = copy ? *copy : copy_;
    const std::string text = MarkerText(ReplacementStage::Copying, kept_, newCopy);
    DWORD error = ::ftruncate(fd, 0) == 0 ? WriteAll(fd, text) : LastError();
    // Whoever may open the database settles a cut step by the marker, and
    // must read it whatever the umask of the user who began the step.
    if (!error) error = platform::sys::SetReadableBesideMode(fresh.string(), database_.string());
    if (!error && ::fsync(fd) != 0) error = LastError();
    if (!error && ::rename(fresh.c_str(), marker.c_str()) != 0) error = LastError();
    if (error) {
        ::unlink(fresh.c_str());
        CloseLocked(fd);
        return error;
    }
    // The new marker is in place (and locked) whatever the folder sync does.
    if (fd_ >= 0) CloseLocked(fd_);
    fd_ = fd;
    copy_ = newCopy;
    stage_ = ReplacementStage::Copying;
    return platform::sys::SyncDirectoryOf(marker.string());
}

DWORD DatabaseReplacement::advance(ReplacementStage stage)
{
    if (fd_ < 0) return ERROR_INVALID_HANDLE;
    const std::string marker = markerPath(database_).string();
    if (const DWORD fault = platform::sys::InjectedFileFault(platform::sys::FileOperation::Write, marker, marker))
        return fault;
    droppedErrno_ = 0;
    // One byte in place: a cut leaves the stage before or the stage after.
    const char byte = static_cast<char>(stage);
    if (::pwrite(fd_, &byte, 1, kStageOffset) != 1) {
        if (handleDropped(errno)) droppedErrno_ = errno;
        return errno ? LastError() : ERROR_WRITE_FAULT;
    }
    // Written: the next start may find it even though its flush fails.
    stage_ = stage;
    if (const DWORD fault = platform::sys::InjectedFileFault(platform::sys::FileOperation::Write, marker, marker))
        return fault;
    if (::fdatasync(fd_) != 0) {
        if (handleDropped(errno)) droppedErrno_ = errno;
        return LastError();
    }
    return ERROR_SUCCESS;
}

DWORD DatabaseReplacement::openAnew()
{
    if (fd_ < 0) return ERROR_INVALID_HANDLE;
    const fs::path marker = markerPath(database_);
    const int fd = ::open(marker.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return LastError();
    std::string text;
    if (!ReadWhole(fd, text)) {
        const DWORD error = LastError();
        ::close(fd);
        return error;
    }
    const std::string written = MarkerText(stage_, kept_, copy_);
    const auto at = static_cast<std::size_t>(kStageOffset);
    if (text.size() != written.size() || !IsStage(text[at]) || text.compare(0, at, written, 0, at) != 0 ||
        text.compare(at + 1, std::string::npos, written, at + 1) != 0) {
        ::close(fd);
        return ERROR_INVALID_DATA;
    }
    CloseLocked(fd_);
    fd_ = -1;
    if (const int err = platform::sys::TryLockWholeFile(fd); err != 0) {
        // Another step of this workstation took the marker meanwhile.
        ::close(fd);
        return err == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : platform::sys::Win32ErrorFromErrno(err);
    }
    fd_ = fd;
    droppedErrno_ = 0;
    return ERROR_SUCCESS;
}

DWORD DatabaseReplacement::removeCopy()
{
    std::string failed;
    return RemoveCopy(copy_, failed);
}

DWORD DatabaseReplacement::end()
{
    if (fd_ < 0) return ERROR_SUCCESS;
    const fs::path marker = markerPath(database_);
    std::string failed;
    if (const DWORD error = RemoveCopy(copy_, failed)) return error;
    if (const DWORD error = platform::sys::DeleteFile(marker.string()); error && error != ERROR_FILE_NOT_FOUND)
        return error;
    // The marker's removal lasts only once its folder is synced; until then
    // a power cut may bring it back, and the step is not done.
    const DWORD synced = platform::sys::SyncDirectoryOf(marker.string());
    CloseLocked(fd_);
    fd_ = -1;
    return synced;
}

SettledReplacement settleDatabaseReplacement(const fs::path& database)
{
    SettledReplacement settled;
    const fs::path marker = DatabaseReplacement::markerPath(database);
    // A marker cut while it was written holds nothing yet.
    if (const int fresh = OpenLocked(NewMarkerPath(marker), O_RDONLY); fresh >= 0) {
        ::unlink(NewMarkerPath(marker).c_str());
        CloseLocked(fresh);
    }
    const int fd = OpenLocked(marker, O_RDONLY);
    if (fd < 0) return settled; // none, or its step still runs
    struct Closer {
        int fd;
        ~Closer() { CloseLocked(fd); }
    } closer{fd};
    settled.found = true;
    std::string data;
    platform::sys::ReadWholeFile(marker.string(), data);
    std::istringstream lines(data);
    std::string line, kept, copy, file, stageText;
    std::getline(lines, line);
    const bool ours = line == kMarkerHead;
    while (std::getline(lines, line)) {
        if (line.starts_with("kept\t")) kept = line.substr(5);
        if (line.starts_with("copy\t")) copy = line.substr(5);
        if (line.starts_with("file\t")) file = line.substr(5);
        if (line.starts_with(kStageKey)) stageText = line.substr(6);
    }
    const bool staged = stageText.size() == 1 && IsStage(stageText[0]);
    if (!ours || kept.empty() || copy.empty() || (!staged && !stageText.empty())) {
        settled.inPlace = platform::sys::FileExists(database.string());
        settled.error = ERROR_INVALID_DATA;
        settled.text = "The marker " + marker.string() + " of a replaced database cannot be read; it is left as it is";
        return settled;
    }
    const bool databaseThere = platform::sys::FileExists(database.string());
    const bool keptThere = platform::sys::FileExists(kept);
    const auto stage = static_cast<ReplacementStage>(staged ? stageText[0] : 0);
    settled.text = "A replacement of " + database.string() + " by " + copy + " was cut" +
                   (staged ? std::string(" ") + StageName(stage) : std::string(" (a marker of an earlier form)"));
    // Whether the kept file goes back into the database's place.
    bool putBack = false;
    if (!databaseThere && keptThere) {
        putBack = true; // a missing database is always put back
    } else if (!databaseThere) {
        settled.error = ERROR_FILE_NOT_FOUND;
        settled.text += "; neither the database nor the database kept in " + kept + " is there";
        return settled;
    } else if (!staged) {
        // The earlier form names the database moved aside by its device and
        // file number only: while they match, it goes back.
        struct stat st {};
        putBack = !file.empty() && ::stat(kept.c_str(), &st) == 0 &&
                  file == std::to_string(st.st_dev) + " " + std::to_string(st.st_ino);
    } else {
        putBack = keptThere && (stage == ReplacementStage::PlacingCopy || stage == ReplacementStage::Reverting);
        settled.restored = stage == ReplacementStage::Done;
    }
    if (putBack) {
        settled.restored = false;
        if (const DWORD error = moveDatabaseFile(kept, database, true)) {
            settled.error = error;
            settled.text +=
                "; the database kept in " + kept + " could not be put back (error " + std::to_string(error) + ")";
            return settled;
        }
        settled.putBack = settled.inPlace = true;
        settled.text += "; the database kept in " + kept + " is put back";
    } else {
        settled.inPlace = true;
        settled.text += "; the database is in place";
        // It may be the only copy of the data before: it stays, and is told.
        if (keptThere) settled.text += "; the database kept in " + kept + " from before stays there";
    }
    // What the step made beside the database goes; the marker last.
    std::string failed;
    if (const DWORD error = RemoveCopy(copy, failed)) {
        settled.error = error;
        settled.text += "; " + failed + " could not be removed (error " + std::to_string(error) + ")";
        return settled;
    }
    if (const DWORD error = platform::sys::DeleteFile(marker.string()); error && error != ERROR_FILE_NOT_FOUND) {
        settled.error = error;
        settled.text += "; its marker could not be removed (error " + std::to_string(error) + ")";
        return settled;
    }
    if (const DWORD error = platform::sys::SyncDirectoryOf(marker.string())) {
        settled.error = error;
        settled.text += "; the removal of its marker could not be synced (error " + std::to_string(error) + ")";
        return settled;
    }
    settled.text += "; the copy and what was made beside it are removed";
    return settled;
}

} // namespace platform::db
