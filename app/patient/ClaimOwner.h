#pragma once
// The import that marks a patient as being taken, named in the mark so that
// another import can tell a claim of an import that still runs (left alone
// for that run) from one of an import that ended before it was done.
//
// An owner is a file of its own in a folder beside the machine's hive file,
// named by the owner's token (16 hex digits drawn at random), on which the
// owner holds a lock while the object lives: the lock goes with the process
// however that ends, so a claim whose file is not locked belongs to none.
// The file holds the process's id and start time, for whoever looks.
#include "platform/sys/WinTypes.h"

#include <string>

class ClaimOwner {
public:
    ClaimOwner() = default;
    ~ClaimOwner();
    ClaimOwner(const ClaimOwner&) = delete;
    ClaimOwner& operator=(const ClaimOwner&) = delete;

    // This owner's token; the file and its lock are made at the first call.
    // "" when they cannot be made, with the reason in `error`.
    const std::string& Token(DWORD& error);
    // Whether the import of `token` still runs. A mark without token (of
    // the older form) has no owner that runs; a token whose file cannot be
    // looked at (a folder made unreadable) counts as running, so that no
    // claim is settled on a guess.
    static bool Running(const std::string& token);
    // The folder of the owners' files.
    static std::string Folder();

private:
    std::string token_;
    int fd_ = -1;
    int pid_ = 0; // the process that took the lock
};
