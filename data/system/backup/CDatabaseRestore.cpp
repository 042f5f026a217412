#include "backup/CDatabaseRestore.h"

#include <filesystem>

#include "backup/FileErrors.h"
#include "backup/RestoreFileCheck.h"
#include "platform/com/ComPtr.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/ShareRetry.h"
#include "platform/sys/FileModes.h"
#include "platform/sys/Files.h"
#include "platform/sys/StepNote.h"
#include "presentation/CCommonMeas.h"
#include "server/ComHelpers.h"
#include "store/SystemDatabase.h"

namespace OrviaData {

namespace {

// What the program handed over: its key variable and its callback.
VELDBACCESSLib::_S_DB_RESTORE_APP_INFO& App()
{
    static VELDBACCESSLib::_S_DB_RESTORE_APP_INFO info{nullptr, nullptr};
    return info;
}

// Where the database is; E_UNEXPECTED while the program has not handed over
// its key variable and callback.
HRESULT DatabasePath(std::string& database)
{
    if (!App().pdwDBAccessKey || !App().pfnReinitialize) return E_UNEXPECTED;
    return SystemDatabase::GetDatabasePath(database);
}

// The database kept aside during and after a restore, beside the database.
std::string KeptPathFor(const std::string& database) { return platform::sys::DirectoryOf(database) + "/tempdb.mdb"; }

// The name the copy of the file to restore takes when it is free; the copy
// is made and checked before the database is touched.
std::string StagedPathFor(const std::string& database) { return database + ".restore"; }

// The first of `base`, `base`-1, `base`-2, ... that no file has (the names
// CreateUniqueFile tries).
std::string FreeNameFor(const std::string& base)
{
    for (int n = 0; n < 1000; ++n) {
        const std::string name = n == 0 ? base : base + "-" + std::to_string(n);
        if (!std::filesystem::exists(std::filesystem::symlink_status(name))) return name;
    }
    return base;
}

HRESULT Broker(platform::com::ComPtr<VELDBACCESSLib::IAccess>& broker)
{
    return broker.CreateInstance(VELDBACCESSLib::CLSID_CoDatabaseAccess);
}

// The broker's hold on the database, kept across the replacement of its file.
HRESULT BrokerHold(platform::com::ComPtr<VELDBACCESSLib::IHold>& hold)
{
    platform::com::ComPtr<VELDBACCESSLib::IAccess> broker;
    HRESULT hr = Broker(broker);
    if (SUCCEEDED(hr)) hr = broker->QueryInterface(hold.ReleaseAndGetAddressOf());
    return hr;
}

} // namespace

void CDatabaseRestore::SetAppInfo(const VELDBACCESSLib::_S_DB_RESTORE_APP_INFO& info) { App() = info; }

namespace {

constexpr const char* kKeptNoteKind = "restore-kept";

} // namespace

void CDatabaseRestore::RemoveKeptOfEndedRestores()
{
    std::string database;
    if (FAILED(DatabasePath(database))) return;
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(
            platform::db::DatabaseReplacement::markerPath(database), ec)))
        return;
    const platform::sys::StepNote::Cleared cleared =
        platform::sys::StepNote::ClearLeft(platform::sys::StepNote::UserNotesFolder(), kKeptNoteKind);
    for (const std::string& removed : cleared.removed)
        WriteLogLine("RESTORE DONE", "The database " + removed +
                                         " kept aside by a completed restore whose program ended is removed");
    for (const std::string& left : cleared.left)
        WriteLogLine("RESTORE LEFT", "Kept aside by a completed restore, not removed yet: " + left);
}

DWORD CDatabaseRestore::NoteKeptForRevert(bool waiting)
{
    keptNote_.End();
    if (!waiting) return ERROR_SUCCESS;
    return keptNote_.Begin(platform::sys::StepNote::UserNotesFolder(), kKeptNoteKind, {keptPath_});
}

CDatabaseRestore::~CDatabaseRestore()
{
    // A kept database whose restore did not complete may be the only copy
    // of the user's data: it stays, and so does the marker that tells the
    // next start what to do with it. After a completed restore no revert can
    // use it any more: it goes, then the marker.
    if (replacement_ && restoreDone_) {
        const DWORD error = keptPath_.empty() ? ERROR_SUCCESS : platform::sys::DeleteFile(keptPath_);
        if (error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND) replacement_->end();
        // Should it stay, its note stays too: the next start removes it.
        keptNote_.EndIfGone();
    }
    // A step that left the database closed kept it held while this object
    // could still revert or restore; nothing can now.
    platform::com::ComPtr<VELDBACCESSLib::IHold> hold;
    if (App().pdwDBAccessKey && *App().pdwDBAccessKey == 0 && SUCCEEDED(BrokerHold(hold))) hold->LetGo();
}

HRESULT CDatabaseRestore::KeepHold()
{
    platform::com::ComPtr<VELDBACCESSLib::IHold> hold;
    HRESULT hr = BrokerHold(hold);
    if (SUCCEEDED(hr)) hr = hold->Hold();
    if (FAILED(hr))
        WriteLogLine(HexCode(hr), "Error in CDatabaseRestore: the database is not held by this program; nothing of it "
                                  "is moved");
    return hr;
}

DWORD CDatabaseRestore::Advance(platform::db::ReplacementStage stage)
{
    DWORD error = replacement_->advance(stage);
    // A marker whose handle the share's client dropped is opened anew while
    // the hold's record proves the database still this program's, and the
    // stage written there, tried over a few seconds; the marker's own error
    // stays the answer otherwise.
    if (error && replacement_->dropped())
        platform::db::tryAgainWhileShareReconnects([&] {
            if (FAILED(KeepHold())) return true;
            DWORD again = replacement_->openAnew();
            // A marker that is not this restore's any more is not written.
            if (again == ERROR_INVALID_DATA || !replacement_->begun()) return true;
            if (!again) again = replacement_->advance(stage);
            if (!again) error = ERROR_SUCCESS;
            return !again || !replacement_->dropped();
        });
    return error;
}

HRESULT CDatabaseRestore::CloseDatabase()
{
    // The database stays held while its file is replaced: no other program
    // opens it between the moves.
    platform::com::ComPtr<VELDBACCESSLib::IHold> hold;
    HRESULT hr = BrokerHold(hold);
    if (SUCCEEDED(hr)) hr = hold->CloseKeepingHold(*App().pdwDBAccessKey);
    if (FAILED(hr)) return hr;
    *App().pdwDBAccessKey = 0;
    // Display units are read again from whichever database is opened next.
    CCommonMeas::Invalidate();
    return S_OK;
}

HRESULT CDatabaseRestore::OpenDatabase()
{
    platform::com::ComPtr<VELDBACCESSLib::IAccess> broker;
    HRESULT hr = Broker(broker);
    if (SUCCEEDED(hr)) hr = broker->Open(App().pdwDBAccessKey);
    if (FAILED(hr)) return hr;
    CCommonMeas::Invalidate();
    return App().pfnReinitialize();
}

void CDatabaseRestore::Reopen(const char* method)
{
    const HRESULT hr = OpenDatabase();
    if (FAILED(hr))
        WriteLogLine(HexCode(hr), std::string("Error in reopening database file in CDatabaseRestore::") + method);
}

HRESULT CDatabaseRestore::PutBackPrevious(const std::string& database, HRESULT failure)
{
    // The marker says first that the kept database goes back, so that a cut
    // from here on completes that (after a completed step it said the
    // restored database is the one in use).
    NoteKeptForRevert(false);
    DWORD error = ERROR_SUCCESS;
    const bool done = replacement_ && replacement_->stage() == platform::db::ReplacementStage::Done;
    if (done) error = Advance(platform::db::ReplacementStage::Reverting);
    const bool stageNotKnown = error != ERROR_SUCCESS;
    if (!error) error = platform::db::moveDatabaseFile(keptPath_, database, true);
    if (error) {
        // The previous database stays kept aside for RevertDatabase, and
        // with the marker for the next open should the program end first.
        ReportFileError(error, FileFunction::MoveFile,
                        "Error in restoring initial database file in CDatabaseRestore::Restore()");
        // The marker says Done only where its flush failed, and may say it
        // at the next start.
        if (stageNotKnown) TellStageNotKnown("Restore()");
        return failure;
    }
    keptPath_.clear();
    EndReplacement("Restore()");
    Reopen("Restore()");
    return failure;
}

HRESULT CDatabaseRestore::GiveUp(HRESULT failure)
{
    if (earlierDone_ && replacement_) {
        // The restore before this one stays done, its kept database waiting
        // for a revert: the marker says so again.
        DWORD error = replacement_->removeCopy();
        if (!error) error = Advance(platform::db::ReplacementStage::Done);
        if (error)
            ReportFileError(error, FileFunction::MoveFile, "Error in removing the restore's copy in CDatabaseRestore::Restore()");
        return failure;
    }
    EndReplacement("Restore()");
    return failure;
}

void CDatabaseRestore::TellStageNotKnown(const char* method) const
{
    WriteLogLine("E_ODT_FILE_ERR", std::string("Error in CDatabaseRestore::") + method +
                                       ": the restore's marker could not be written, so whether the next start "
                                       "puts the database kept in " +
                                       keptPath_ + " back is not known; the database stays closed");
}

void CDatabaseRestore::EndReplacement(const char* method)
{
    if (!replacement_) return;
    // Should the copy or the marker not go, the lock goes with the object:
    // the next open of the database removes them.
    if (DWORD error = replacement_->end())
        ReportFileError(error, FileFunction::MoveFile,
                        (std::string("Error in removing the restore's copy in CDatabaseRestore::") + method).c_str());
    replacement_.reset();
}

HRESULT CDatabaseRestore::Restore(const std::string& source)
{
    std::string database;
    HRESULT hr = DatabasePath(database);
    if (FAILED(hr)) return hr;
    if (replacement_ && replacement_->stage() != platform::db::ReplacementStage::Done) {
        // An earlier restore of this object is neither done nor undone: its
        // kept database is the only copy of the data before it.
        WriteLogLine("E_ODT_FILE_ERR", "Error in CDatabaseRestore::Restore(): an earlier restore is not reverted");
        return VELORVIADATALib::E_ODT_FILE_ERR;
    }
    // A hold lost (its record removed or replaced) stages nothing beside
    // the database. A restore that an ended object left with the database
    // closed is settled first: its marker is all that tells where the data
    // before it are. (With the database open, the broker's open has settled
    // it; a marker left since makes the new one refused.)
    if (FAILED(hr = KeepHold())) return hr;
    if (*App().pdwDBAccessKey == 0) {
        const platform::db::SettledReplacement settled = platform::db::settleDatabaseReplacement(database);
        if (settled.found)
            WriteLogLine(settled.error ? "E_ODT_FILE_ERR" : settled.restored ? "RESTORE DONE" : "RESTORE UNDONE",
                         settled.text);
        if (settled.error)
            return ReportFileError(settled.error, FileFunction::MoveFile,
                                   "Error in restoring initial database file in CDatabaseRestore::Restore()");
    }

    RemoveKeptOfEndedRestores();

    // The copy to restore, whole and checked, beside the database; until it
    // is, the database stays open and untouched.
    // Under a name of its own: a file of the user's with that name stays.
    // The marker naming it is in place before it is made, so that a cut
    // leaves no copy that nothing names. After a completed restore of this
    // object its marker is written anew for this one.
    const std::string staged = FreeNameFor(StagedPathFor(database)), kept = KeptPathFor(database);
    DWORD error = ERROR_SUCCESS;
    earlierDone_ = replacement_.has_value();
    if (earlierDone_) {
        error = replacement_->begin(staged);
    } else {
        replacement_.emplace(database, kept, staged);
        error = replacement_->begin();
        if (error && !replacement_->begun()) replacement_.reset();
    }
    if (error)
        return GiveUp(
            ReportFileError(error, FileFunction::CopyFile, "Error in copying file in CDatabaseRestore::Restore()"));
    std::string made;
    error = platform::sys::CreateUniqueFile(staged, made);
    if (!error && made != staged) {
        // Taken by another meanwhile.
        platform::sys::DeleteFile(made);
        error = ERROR_FILE_EXISTS;
    }
    if (error)
        return GiveUp(
            ReportFileError(error, FileFunction::CopyFile, "Error in copying file in CDatabaseRestore::Restore()"));
    // The copy takes the source's mode; the database gets the mode and the
    // group of the database it replaces instead (a new database's where none
    // is there), so that a backup marked read-only or on read-only media
    // restores as a database the program can write, and whoever could open
    // the database before (another user too) opens it after, whatever the
    // umask of the user who restores.
    error = platform::sys::CopyFile(source, staged, false);
    if (!error) error = platform::sys::SetReplacingFileMode(staged, database);
    if (error)
        return GiveUp(
            ReportFileError(error, FileFunction::CopyFile, "Error in copying file in CDatabaseRestore::Restore()"));
    hr = CheckRestoreFile(staged);
    if (SUCCEEDED(hr)) hr = UpgradeRestoreFile(staged);
    if (SUCCEEDED(hr)) hr = CloseDatabase();
    if (FAILED(hr)) return GiveUp(hr);
    // A hold lost meanwhile (its record removed) moves nothing.
    if (FAILED(hr = KeepHold())) {
        hr = GiveUp(hr);
        Reopen("Restore()");
        return hr;
    }

    // Keep the current database aside, then move the copy into its place;
    // each file moves with what belongs to it, or not while another program
    // holds it. The marker says each step before it is taken.
    error = Advance(platform::db::ReplacementStage::MovingAside);
    if (error) {
        hr = GiveUp(ReportFileError(error, FileFunction::MoveFile,
                                    "Error in renaming current database file in CDatabaseRestore::Restore()"));
        Reopen("Restore()");
        return hr;
    }
    restoreDone_ = earlierDone_ = false;
    const DWORD movedAside = platform::db::moveDatabaseFile(database, kept, true);
    // From here the kept file is this restore's. Until the move, a note of
    // an earlier restore's kept file stays, so that a cut before it leaves
    // that file to the next start.
    NoteKeptForRevert(false);
    if (DWORD error = movedAside) {
        hr = ReportFileError(error, FileFunction::MoveFile,
                             "Error in renaming current database file in CDatabaseRestore::Restore()");
        if (!platform::sys::FileExists(database) && platform::sys::FileExists(kept)) {
            // Moved, though its folder's sync failed: it goes back.
            keptPath_ = kept;
            return PutBackPrevious(database, hr);
        }
        hr = GiveUp(hr);
        Reopen("Restore()");
        return hr;
    }
    keptPath_ = kept;
    error = Advance(platform::db::ReplacementStage::PlacingCopy);
    if (!error) error = platform::db::moveDatabaseFile(staged, database, false);
    if (error) {
        hr = ReportFileError(error, FileFunction::MoveFile, "Error in copying file in CDatabaseRestore::Restore()");
        return PutBackPrevious(database, hr);
    }

    hr = OpenDatabase();
    if (FAILED(hr)) {
        // Opened but not taken up by the program, or not opened at all.
        if (*App().pdwDBAccessKey != 0 && FAILED(CloseDatabase())) return hr;
        return PutBackPrevious(database, hr);
    }
    // Done once the marker says so (synced): the restored database is in
    // use, the previous one kept aside for a revert. Until then the next
    // open would undo the restore: it is undone now and told as failed.
    // The note that has the next start remove the kept database, should
    // this object not end, is in place first: from Done on no cut leaves
    // that copy of the data for good.
    const char* failed = "Error in removing the restore's copy in CDatabaseRestore::Restore()";
    error = replacement_->removeCopy();
    if (!error && (error = NoteKeptForRevert(true)))
        failed = "Error in noting the database kept aside in CDatabaseRestore::Restore()";
    if (!error) error = Advance(platform::db::ReplacementStage::Done);
    if (error) {
        hr = ReportFileError(error, FileFunction::MoveFile, failed);
        if (FAILED(CloseDatabase())) return hr;
        return PutBackPrevious(database, hr);
    }
    restoreDone_ = true;
    return hr;
}

HRESULT CDatabaseRestore::Revert()
{
    std::string database;
    HRESULT hr = DatabasePath(database);
    if (FAILED(hr)) return hr;

    if (keptPath_.empty() || !platform::sys::FileExists(keptPath_)) {
        NoteKeptForRevert(false);
        keptPath_.clear();
        // Nothing to put back: what the marker held back goes.
        if (replacement_) {
            restoreDone_ = false;
            EndReplacement("Revert()");
        }
        if (*App().pdwDBAccessKey == 0) return OpenDatabase();
        // Open already (a failed restore has put the previous database back).
        CCommonMeas::Invalidate();
        return App().pfnReinitialize();
    }

    // From here the kept database is wanted back: it stays whatever the
    // revert is told to fail by. Its note stays until it is back in place,
    // so that the next start removes it should the restored data stay.
    restoreDone_ = false;
    const bool wasOpen = *App().pdwDBAccessKey != 0;
    hr = wasOpen ? CloseDatabase() : S_OK;
    if (SUCCEEDED(hr)) hr = KeepHold();
    if (FAILED(hr)) {
        if (wasOpen && *App().pdwDBAccessKey == 0) Reopen("Revert()");
        return hr;
    }
    // After a completed restore (or a revert of it not made last) the
    // marker says first, synced, that the kept database goes back: a cut
    // from here on completes the revert.
    using platform::db::ReplacementStage;
    const bool reverting = replacement_ && (replacement_->stage() == ReplacementStage::Done ||
                                            replacement_->stage() == ReplacementStage::Reverting);
    const DWORD marked = reverting ? Advance(ReplacementStage::Reverting) : ERROR_SUCCESS;
    DWORD error = marked;
    bool moved = false;
    if (!error) {
        error = platform::db::moveDatabaseFile(keptPath_, database, true);
        // A move made whose folder's sync failed is made: the marker says
        // it goes back, so the next start completes it, and the database
        // put back is the one in use from here on.
        moved = !error || (!platform::sys::FileExists(keptPath_) && platform::sys::FileExists(database));
    }
    if (!moved) {
        hr = ReportFileError(error, FileFunction::MoveFile,
                             "Error in restoring initial database file in CDatabaseRestore::Revert()");
        // The database that was in use stays in use, and the marker says so
        // again. Where it cannot, the next start may put the kept database
        // back: nothing is saved meanwhile into the one it would put aside.
        if (wasOpen && reverting && replacement_->stage() != ReplacementStage::Done)
            if (const DWORD again = Advance(ReplacementStage::Done)) {
                ReportFileError(again, FileFunction::MoveFile,
                                "Error in restoring initial database file in CDatabaseRestore::Revert()");
                TellStageNotKnown("Revert()");
                return hr;
            }
        // Closed before, it stays closed; the marker's stage was not written
        // or not made last.
        if (!wasOpen && marked) TellStageNotKnown("Revert()");
        if (wasOpen) Reopen("Revert()");
        return hr;
    }
    if (error)
        ReportFileError(error, FileFunction::MoveFile,
                        "Error in syncing the folder of the initial database file put back in "
                        "CDatabaseRestore::Revert(); the next start completes it");
    NoteKeptForRevert(false);
    keptPath_.clear();
    // A restore cut short is undone now.
    EndReplacement("Revert()");
    return OpenDatabase();
}

} // namespace OrviaData
