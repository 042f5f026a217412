#pragma once
// A file layer under every handle the process opens. The main database file
// of a handle given a guard, and the rollback journal or write-ahead log
// beside it, are touched only while the guard allows:
// - a transaction's first lock on the file asks it, unless it had a sure
//   sign of the hold a moment ago (DatabaseHold::stillOursWithinMoment) (with
//   a write-ahead log, whose shared lock on the file stays, its lock on the
//   log's index asks it), and
//   when the guard says no the transaction does not begin: nothing of the
//   file is read, and no journal is looked at, made or rolled back;
// - the exclusive lock a handle takes to put back a journal it found hot
//   asks it always: that journal may be the live one of another
//   workstation, whose locks this one does not see;
// - each write, sync and truncate of the file or its journal, and the
//   journal's removal, asks it when the last sure sign is older than a
//   moment or a call on the files failed since (a network that hung, an I/O
//   error on the share), and once the hold is lost nothing more is written,
//   a rollback included;
// - a main file whose handle the share's client dropped (a call failed
//   with EIO, ENOTCONN or ESTALE: it reconnected, and answers no handle
//   opened before; or a lock or unlock call failed after such a drop) is
//   opened anew, only where the guard proves the hold still this process's
//   now (mayReopen) and the file's name gives, before and after, the file it
//   was opened on or, where the share was mounted anew (new numbers), a
//   file that proves to be the same database by what it holds (LastSeen.h;
//   else the guard is told, refuseUnproven): at once, and the read made
//   again, while the engine holds no more than a shared lock (a read); else
//   at the next transaction's first lock, whatever lock the old handle was
//   left with, the transaction that met it failed (a write in its middle,
//   rolled back from its journal by the next one).
// So a holder that lost the database to another workstation never reads
// that workstation's live journal as a hot one, nor writes a journal of its
// own beside it, nor finishes a commit it began before a hang.
#include <sqlite3.h>

namespace platform::db::detail {

class FileGuard {
public:
    // Whether the handle may touch its database file now: asks the hold.
    virtual bool mayTouch() = 0;
    // The same, asking the hold only when its last sure sign is older than
    // a moment or a call failed since.
    virtual bool mayTouchWithinMoment() = 0;
    // A call on the file or its journal failed.
    virtual void doubt() = 0;
    // Whether a hold guards the file.
    virtual bool held() = 0;
    // Whether the handle may open its file anew: the hold's record, asked
    // now, proves it still this process's.
    virtual bool mayReopen() = 0;
    // The file opened anew cannot be proven the database the handle was on:
    // the refusal that follows is told so, until the guard is asked again.
    virtual void refuseUnproven() = 0;

protected:
    ~FileGuard() = default;
};

class GuardedFiles {
public:
    // Puts the layer under every handle the process opens from now on (once).
    static void install();
    // Guards the main database file of `db` (opened since install), and the
    // journal beside it, by `guard`; null takes the guard away. The guard
    // outlives the handle.
    static void guard(sqlite3* db, FileGuard* guard);
    // The result a transaction refused by its guard ends with.
    static constexpr int kRefused = SQLITE_IOERR_LOCK;
};

} // namespace platform::db::detail
