#pragma once
// A database held by this process against every other program, on this
// workstation and on others that reach its folder through a share.
//
// The lock file's flock keeps out programs of this workstation only where
// the share's client keeps locks to itself. So the holder also makes a
// record beside the lock file (HolderRecord.h) with an exclusive create,
// which the share's server decides, keeps it alive while it holds and
// removes it when it lets go. A record left by a process of this
// workstation that has ended (its boot is over, or the process is gone) is
// settled at the next claim; a record of another workstation is never
// taken over: only the clinic knows whether that workstation is off, and
// it removes the record once it does.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "platform/db/HolderRecord.h"

namespace platform::db {

class DatabaseHold {
public:
    enum class Holder {
        None,               // no record: nobody holds the database
        ThisWorkstation,    // a process of this workstation holds it
        AnotherWorkstation, // another workstation holds it, or held it and ended without letting go
        Unreadable,         // a record is there but cannot be read (damaged, or its maker is writing it)
        CannotTell,         // the folder cannot keep a record: whether it is held cannot be told
    };
    struct Finding {
        Holder holder = Holder::None;
        HolderRecord record;            // for ThisWorkstation and AnotherWorkstation
        std::int64_t lastSignUtc = 0;   // when the holder last kept its record alive
        std::filesystem::path recordPath;
        std::string cause;              // for Unreadable and CannotTell
    };
    // What the record beside `lockFile` says, for a message.
    static Finding inspect(const std::filesystem::path& lockFile);

    // Takes the database whose lock file is `lockFile` for this process.
    // Held by another (or when that cannot be told) it throws a DbError
    // (SQLITE_BUSY) whose text names the holder, since when and its last
    // sign of life.
    static std::shared_ptr<DatabaseHold> claim(const std::filesystem::path& lockFile);
    ~DatabaseHold();
    DatabaseHold(const DatabaseHold&) = delete;
    DatabaseHold& operator=(const DatabaseHold&) = delete;

    // Removes the record if it is still this hold's; idempotent.
    void release();
    // Whether the record beside the lock file is still this hold's. Once it
    // was found removed or replaced (the share's server lost it, the clinic
    // removed it, another workstation took the database) the hold is lost
    // for good and nothing more may be written.
    bool stillOurs();
    // Whether stillOurs found the hold lost for good (not only unreadable now).
    bool lost();
    // Why stillOurs could not read the record when it last could not (an
    // errno), 0 when it could.
    int unreadable();
    // What the claim settled: the record a process of this workstation left
    // when it ended, described; empty when there was none.
    const std::string& settled() const { return settled_; }
    const std::filesystem::path& recordPath() const { return recordPath_; }

private:
    class Keeper;
    DatabaseHold(std::filesystem::path recordPath, std::string token);

    std::filesystem::path recordPath_;
    std::string token_;
    std::string settled_;
    std::mutex mutex_;
    bool lost_ = false;
    int unreadable_ = 0;
    bool released_ = false;
};

} // namespace platform::db
