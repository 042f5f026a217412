#pragma once
// The import that marks a patient as being taken, named in the mark so that
// another import can tell a claim of an import that still runs (left alone
// for that run) from one of an import that ended before it was done.
//
// An owner is a file of its own in a folder beside the machine's hive file,
// named by the owner's token (16 hex digits drawn at random), on which the
// owner holds a lock while the object lives. The lock is one of the open
// file: it goes with the process however that ends; a program the process
// starts does not get the descriptor, and a child forked from it closes its
// copy at once, so the lock ends with the owner's process. The file holds the
// process's id and start time, for whoever looks, then the owner's token
// and the file's own identity (its file handle, which no other file has,
// not even one given its inode later), so that no other file put at its
// name, a copy of it or another owner's, passes for it.
//
// Only a lock had on the owner's own file proves that its owner ended: a
// name that is missing, or that holds another file, proves nothing, and its
// owner counts as running. So the owner keeps its file: before each step
// (each Token call) it puts its file back at its name when it was removed,
// renamed or replaced, and at its end it leaves the file, unlocked, as the
// proof that it ended, unless it left no mark (NoMarkLeft).
#include "platform/sys/WinTypes.h"

#include <functional>
#include <string>

class ClaimOwner {
public:
    ClaimOwner() = default;
    ~ClaimOwner();
    ClaimOwner(const ClaimOwner&) = delete;
    ClaimOwner& operator=(const ClaimOwner&) = delete;

    // This owner's token; the file and its lock are made at the first call,
    // and the file is put back at its name at each later one. "" when they
    // cannot be made; the reason in `error`, which is also set when the
    // file cannot be put back (the token is then still given).
    const std::string& Token(DWORD& error);
    // No mark of this owner is left in the record: its file goes at its end.
    void NoMarkLeft() { noMarkLeft_ = true; }
    // Whether the import of `token` still runs. A mark without token (of
    // the older form) has no owner that runs; an owner whose file is
    // missing, holds another file or cannot be looked at (a folder made
    // unreadable) counts as running, so that no claim is settled on a guess.
    static bool Running(const std::string& token);
    // Removes the files of owners that ended (proved by their lock) and that
    // no mark names any longer (`named` false), so that ended runs leave
    // nothing behind. Called while the record cannot change.
    static void RemoveEnded(const std::function<bool(const std::string&)>& named);
    // The folder of the owners' files.
    static std::string Folder();

private:
    // Makes this owner's file anew and puts it at its name; the file held
    // before, wherever it is now, is emptied so that it never proves an end.
    DWORD Place();
    // Whether the name holds the file this owner holds.
    bool AtItsName() const;

    // Keeps this owner among the process's owners, whose files a forked
    // child lets go of (LeaveInChild), or takes it off.
    void Hold(bool holding);
    static void LeaveInChild();

    std::string token_;
    int fd_ = -1;
    bool noMarkLeft_ = false;
};
