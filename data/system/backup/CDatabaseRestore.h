#pragma once
// Restore of the database from a backup and the revert of a restore. The
// database is closed through the access broker with the program's key,
// replaced, opened again under a new key that goes into the program's key
// variable, and the program's data stores are re-initialised by its
// callback. The database in use before a restore is kept aside as
// "tempdb.mdb" beside it, so that the restore can be reverted while this
// object lives. Nothing is lost when a step fails: the file to restore is
// checked before the database is touched, and a restore that fails after
// that puts the previous database back and opens it again. Each database
// file moves with what belongs to it (platform::db::moveDatabaseFile): a
// move is refused as a file in use (error 32, E_ODT_FILE_ERR) while another
// program holds either file, and the database stays as it was.
//
// A restore is a replacement of the database (platform::db::
// DatabaseReplacement): from the copy's making a marker beside the database
// names the copy and the kept file and says how far the restore went, so
// that the first open after a cut (a power cut, a killed program) completes
// or undoes it from the marker alone. Each move is synced before the next
// step, and the marker says each step before it is taken. A restore is done
// once its marker says so; the marker then stays, held, while this object
// may revert it. The kept database is deleted, and the marker after it, by
// the end of this object after a restore that completed and was not
// reverted since, or by the next open after the program ended otherwise
// (a note names it from before the marker says the restore is done until
// the marker says a revert puts it back); whenever a revert is told
// failed, it stays (the error log says where).
#include <optional>
#include <string>

#include "VelDBAccess/VelDBAccess.h"
#include "platform/com/HResult.h"
#include "platform/db/DatabaseFile.h"
#include "platform/sys/StepNote.h"
#include "platform/sys/WinTypes.h"

namespace OrviaData {

class CDatabaseRestore {
public:
    // The program's key variable and re-initialise callback, kept for the
    // whole process (every backup and restore object uses them).
    static void SetAppInfo(const VELDBACCESSLib::_S_DB_RESTORE_APP_INFO& info);
    // Removes the database a completed restore kept aside when its object
    // ended without removing it (a power cut, a killed program), as a note
    // the restore held names it; never while a marker of a replacement is
    // beside the database (settling that comes first). Logged.
    static void RemoveKeptOfEndedRestores();

    CDatabaseRestore() = default;
    // Deletes the database kept aside by the last restore, once that restore
    // was complete, then its marker.
    ~CDatabaseRestore();
    CDatabaseRestore(const CDatabaseRestore&) = delete;
    CDatabaseRestore& operator=(const CDatabaseRestore&) = delete;

    // E_UNEXPECTED before SetAppInfo. Otherwise the broker's, the file
    // check's, the callback's or the mapped file code of the failing step;
    // on success the callback's result.
    HRESULT Restore(const std::string& source);
    // Puts the database kept aside by the last restore back, opens it and
    // re-initialises. With nothing kept it only opens the database (or, when
    // it is open already, only re-initialises).
    HRESULT Revert();

private:
    // Closes the database; the broker keeps it held (IHold) until it is
    // opened again or this object ends with it closed.
    HRESULT CloseDatabase();
    // With the database closed: takes or confirms the hold (logged when it
    // cannot), so nothing is moved unless this program holds the database.
    HRESULT KeepHold();
    // Writes `stage` into the marker (DatabaseReplacement::advance), on a
    // handle opened anew where the share's client dropped the marker's.
    DWORD Advance(platform::db::ReplacementStage stage);
    // Opens the database and re-initialises the program's stores.
    HRESULT OpenDatabase();
    // Opens the database again after a failed step. The step's failure stays
    // the answer; one here is logged ("Error in reopening database file in
    // CDatabaseRestore::<method>") and shows in the program's key staying 0
    // or its stores failing.
    void Reopen(const char* method);
    // After a failed step with the database closed: the kept database goes
    // back in place and is opened again. Returns `failure`.
    HRESULT PutBackPrevious(const std::string& database, HRESULT failure);
    // A restore given up before the database was moved: the copy and the
    // marker go (EndReplacement), or, after a completed restore of this
    // object, the marker says that one is done again. Returns `failure`.
    HRESULT GiveUp(HRESULT failure);
    // Logs that the marker's stage on the disk is not known after a failed
    // write and its write back: the next start may keep the database in
    // place or put the kept one back, so the database stays closed.
    void TellStageNotKnown(const char* method) const;
    // The replacement is done or undone: the copy and the marker go (logged
    // when they cannot; the next open removes them then).
    void EndReplacement(const char* method);
    // Notes the kept database as one that waits only for a revert (a
    // completed restore's), or ends that note before it may be anything
    // more. Returns the error of a note that could not be written.
    DWORD NoteKeptForRevert(bool waiting);

    std::string keptPath_;     // the database kept aside, empty when none
    bool restoreDone_ = false; // the last restore completed and was not reverted since: the kept file may go
    bool earlierDone_ = false; // while a restore runs: the one before it is done, its kept file not yet replaced
    // While a restore is neither done nor undone, and after a done one while
    // its kept database may be reverted to.
    std::optional<platform::db::DatabaseReplacement> replacement_;
    platform::sys::StepNote keptNote_; // while restoreDone_: names the kept database
};

} // namespace OrviaData
