#include "backup/CDatabaseBackup.h"

#include <sqlite3.h>

#include <filesystem>
#include <vector>

#include "backup/FileErrors.h"
#include "platform/db/Connection.h"
#include "platform/sys/Files.h"
#include "platform/sys/StepNote.h"
#include "platform/text/CaseFold.h"
#include "server/ComHelpers.h"
#include "store/SystemDatabase.h"

namespace OrviaData {

namespace {

namespace fs = std::filesystem;

constexpr const char* c_copyFailed = "Error in copying file in CDatabaseBackup::Backup()";

// `path` made absolute, with the links on its way and at its end followed,
// a link to a file that is not there yet included (the engine makes its
// journal only while a transaction is open).
fs::path Resolved(const std::string& path)
{
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    for (int links = 0; links < 40; ++links) { // bounded: links may form a loop
        const fs::path folder = fs::weakly_canonical(p.parent_path(), ec);
        if (!ec) p = folder / p.filename();
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) break; // no link
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    return p;
}

// Whether `target` names `file` under any spelling: links, "..", a second
// hard link, or its name in another case (which a file system that ignores
// case, as on a memory stick, takes for the same name).
bool Names(const std::string& target, const fs::path& file)
{
    if (platform::sys::SameFile(file.string(), target)) return true;
    const fs::path t = Resolved(target), f = Resolved(file.string());
    return !t.filename().empty() && platform::text::EqualFolded(t.filename().string(), f.filename().string()) &&
           platform::sys::SameFile(t.parent_path().string(), f.parent_path().string());
}

// A copy put in place of a file the database is kept in would be lost or do
// harm: onto the database, its connections' writes are lost; onto the lock,
// the lock sits on a file no longer in the folder and lets a second process
// in; onto a journal or write-ahead log the engine keeps beside the database
// (beside the file a link to it leads to, too), a crash of a writer brings
// rows of a transaction never committed into the database. Each is refused
// as the platform refuses a copy onto a file in use.
bool IsInUse(const std::string& database, const std::string& lock, const std::string& target)
{
    if (Names(target, database) || Names(target, lock)) return true;
    for (const fs::path& kept : {fs::path(database), Resolved(database)})
        for (const fs::path& companion : platform::db::companionFiles(kept))
            if (Names(target, companion)) return true;
    return false;
}

// A reading connection of its own: the copy holds what is committed,
// whatever the stores are in the middle of. A writer killed part way leaves
// a hot journal that only a writing handle may put back: the program's own
// handle does it with a read, and the reading connection is opened again.
std::shared_ptr<platform::db::Connection> ReadingConnection(const std::string& database)
{
    for (bool putBack = false;; putBack = true) {
        auto connection = platform::db::Connection::create();
        connection->setMode(platform::db::ConnectMode::Read);
        try {
            connection->open(database);
            return connection;
        } catch (const platform::db::DbError& e) {
            if (putBack || e.nativeError() != SQLITE_READONLY_ROLLBACK) throw;
        }
        auto writer = platform::db::Connection::create();
        writer->open(database);
        writer->execute("SELECT count(*) FROM sqlite_master");
    }
}

// A backup cut off (a power cut, a killed program, a stick pulled) leaves
// its copy and the engine's journal beside its target: they are named by a
// token sealed for this user and noted before the copy is begun
// (platform::sys::StepNote). The next backup to that folder, wherever it is
// found again, or the next start with the folder there removes them; a file
// of another user's backup or of the clinic's is never theirs.
constexpr const char* kNoteKind = "backup";

// What the engine writes a backup to: the copy `partial`, and the
// engine's journal beside it.
std::vector<std::string> LeftByEngineAt(const fs::path& partial)
{
    std::vector<std::string> left{partial.string()};
    for (const fs::path& companion : platform::db::companionFiles(partial)) left.push_back(companion.string());
    return left;
}

// The note an earlier form of the backup kept beside the database, naming
// the target; it and what it names go as a note of its own.
std::string EarlierNotePath(const std::string& database) { return database + ".backing-up"; }

void RemoveLeftByEarlierForm(const std::string& database)
{
    std::string target;
    if (platform::sys::ReadWholeFile(EarlierNotePath(database), target) != ERROR_SUCCESS) return;
    // Whole only with its line's end: a note cut short names no file for certain.
    if (target.size() > 1 && target.back() == '\n' && target.front() == '/' &&
        target.find('\n') == target.size() - 1) {
        target.pop_back();
        for (const std::string& file : LeftByEngineAt(platform::db::partialBackupPath(target))) {
            const DWORD error = platform::sys::DeleteFile(file);
            if (error && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return;
        }
    }
    platform::sys::DeleteFile(EarlierNotePath(database));
}

void RemoveLeftByCutBackupsIn(const std::string& place)
{
    const platform::sys::StepNote::Cleared cleared =
        platform::sys::StepNote::ClearLeft(platform::sys::StepNote::UserNotesFolder(), kNoteKind, place);
    for (const std::string& left : cleared.left)
        WriteLogLine("BACKUP LEFT", "Left by a backup cut off, not removed yet: " + left);
    std::string database;
    if (SUCCEEDED(SystemDatabase::GetDatabasePath(database))) RemoveLeftByEarlierForm(database);
}

} // namespace

void CDatabaseBackup::RemoveLeftByCutBackups() { RemoveLeftByCutBackupsIn({}); }

HRESULT CDatabaseBackup::Backup(const std::string& target)
{
    std::string database;
    HRESULT hr = SystemDatabase::GetDatabasePath(database);
    if (FAILED(hr)) return hr;
    std::string lock;
    hr = SystemDatabase::GetLockPath(lock);
    if (FAILED(hr)) return hr;
    if (DWORD error = platform::sys::CheckFile(database))
        return ReportFileError(error, FileFunction::CopyFile, c_copyFailed);
    if (IsInUse(database, lock, target))
        return ReportFileError(ERROR_SHARING_VIOLATION, FileFunction::CopyFile, c_copyFailed);
    RemoveLeftByCutBackupsIn(platform::sys::DirectoryOf(target));
    // The engine's copy and journal beside the target are made anew under
    // names of their own: a file there now is none of this backup's, and
    // the clinic's is never replaced.
    const std::vector<std::string> beside =
        LeftByEngineAt(platform::sys::StepNote::TemporaryBeside(target, kNoteKind));
    for (const std::string& file : beside) {
        std::error_code taken;
        if (fs::exists(fs::symlink_status(file, taken)))
            return ReportFileError(ERROR_FILE_EXISTS, FileFunction::CopyFile,
                                   ("Error in copying file in CDatabaseBackup::Backup(): " + file +
                                    " is in the way, and left as it is")
                                       .c_str());
    }
    // The note is whole and synced before the copy is begun; a backup that
    // cannot write it goes on without it.
    platform::sys::StepNote note;
    note.Begin(platform::sys::StepNote::UserNotesFolder(), kNoteKind, beside);
    DWORD error = ERROR_SUCCESS;
    try {
        ReadingConnection(database)->backupTo(target, beside.front());
    } catch (const platform::db::DbError& e) {
        // The engine's own full disk or another program's lock, not only the file call's error.
        error = platform::db::causeOf(e.error());
        if (error == 0) error = ERROR_GEN_FAILURE;
    }
    // Done or failed, nothing is left beside the target: the note goes (or
    // stays for the next time, should the engine have left a file).
    note.EndIfGone();
    return error ? ReportFileError(error, FileFunction::CopyFile, c_copyFailed) : S_OK;
}

} // namespace OrviaData
