#pragma once
// A database held by this process against every other program, on this
// workstation and on others that reach its folder through a share.
//
// The lock file's flock keeps out programs of this workstation only where
// the share's client keeps locks to itself. So the holder also makes a
// record beside the lock file (HolderRecord.h), keeps it alive while it
// holds and removes it when it lets go. The record is written whole and
// synced under a name of its own first and only then linked to the
// record's name, which fails where a record is there (the share's server
// decides): nobody sees a record without its content, and a power cut
// leaves a whole one or none. On a full disk, where its content cannot be
// written, the record is made empty and the name it was written under
// stays beside it, naming its maker (HolderRecord::nameMark). Where links
// are refused (FAT, some shares), the record is made under its own name
// with an exclusive create, once the name it was written under is made
// last; that name stays beside it until the record holds its content.
//
// What a process of this workstation that has ended (its boot is over, or
// the process is gone) left beside the lock file is settled at the next
// claim: its record, whole or made without content, and the files its cut
// claim or release left. A record of another workstation is never taken
// over: only the clinic knows whether that workstation is off, and it
// removes the record once it does; what another workstation left beside
// the record goes once a claim here has put its own record in place.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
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
        int error = 0;                  // the errno behind the cause, where one is
        bool diskFull() const;          // the cause is a full disk (or a quota used up)
    };
    // What the record beside `lockFile` says, for a message.
    static Finding inspect(const std::filesystem::path& lockFile);

    // Takes the database whose lock file is `lockFile` for this process.
    // Held by another (or when that cannot be told) it throws a DbError
    // (SQLITE_BUSY) whose text names the holder, since when and its last
    // sign of life.
    static std::shared_ptr<DatabaseHold> claim(const std::filesystem::path& lockFile);
    // Why the last claim of `lockFile` in this process was refused, as it
    // found it; nothing once a later one succeeded. What a start that was
    // refused tells, rather than what a look afterwards finds.
    static std::optional<Finding> lastRefusal(const std::filesystem::path& lockFile);
    ~DatabaseHold();
    DatabaseHold(const DatabaseHold&) = delete;
    DatabaseHold& operator=(const DatabaseHold&) = delete;

    // Removes the record if it is still this hold's; idempotent. A share
    // that fails the removal (down, reconnecting, read-only for a while) is
    // tried again over kReleaseWithin, never at once: the record left would
    // refuse every other workstation until this one starts again.
    void release();
    // How long a release tries: a few seconds, well within what a shutdown
    // or a logout gives the program before it is killed.
    static constexpr std::chrono::seconds kReleaseWithin{5};
    // Why the release left the record in place, for the log; empty where it
    // went, was gone, or was no longer this hold's.
    std::string leftInPlace();
    // Whether the record beside the lock file is still this hold's. Once it
    // was found removed or replaced (the share's server lost it, the clinic
    // removed it, another workstation took the database) the hold is lost
    // for good and nothing more may be written.
    bool stillOurs();
    // Whether the hold is still this process's, the record asked only when
    // the last sure sign of the hold (the record made, or read as this
    // hold's) is older than a moment, or a call on the share failed since
    // it (doubt). A network that hung for longer than a moment is so asked
    // again before anything more is written.
    bool stillOursWithinMoment();
    // A call on the database's files failed (an I/O error on the share):
    // the next stillOursWithinMoment asks the record.
    void doubt();
    // How long a sure sign of the hold counts without asking the record.
    static constexpr std::chrono::milliseconds kMoment{1000};
    // The clock moments are measured by: the steady clock, or a test's own
    // (null gives the steady clock back). Process-wide.
    using SteadyNow = std::chrono::steady_clock::time_point (*)();
    static void useClock(SteadyNow now);
    // How a release waits before it tries again: sleeping, or a test's own
    // (which moves its clock on); null gives sleeping back. Process-wide.
    using Sleep = void (*)(std::chrono::steady_clock::duration);
    static void useSleep(Sleep sleep);
    // How many times this process has looked at the records of its holds:
    // what a step costs on a share, for measures.
    static std::uint64_t recordLooks();
    // Tests: asked before each look at a record, as a share that answers
    // with an error does; an errno fails that look, 0 lets it run. Null:
    // none. Process-wide.
    using LookFault = int (*)();
    static void failLooks(LookFault fault);
    // Whether stillOurs found the hold lost for good (not only unreadable now).
    bool lost();
    // Why stillOurs could not read the record when it last could not (an
    // errno), 0 when it could.
    int unreadable();
    // What the claim settled: the record a process of this workstation left
    // when it ended, described; empty when there was none.
    const std::string& settled() const { return settled_; }
    const std::filesystem::path& recordPath() const { return recordPath_; }
    // Whether the record holds its content; not on a full disk, where the
    // name beside it tells whose it is.
    bool recordWhole() const { return fileOfRecord_ < 0; }

private:
    class Keeper;
    DatabaseHold(std::filesystem::path recordPath, std::string token);
    // Whether the record at `path` (moved aside to be removed) is this
    // hold's: 0, detail::kNotOurs, or the errno that kept it from telling.
    int whoseIs(const std::filesystem::path& path);
    // Reads the record (under mutex_) and notes what it found.
    enum class Seen { Ours, Another, Gone, Unreadable };
    bool askRecord();
    Seen lookAtRecord();
    // One try of release: 0 once the record is gone or not this hold's,
    // else the errno that failed it.
    int letGoOnce(bool& goneOnce, bool& removed);

    std::filesystem::path recordPath_;
    std::string token_;
    // A record made without content: its file, open so that its identity
    // stays this hold's, and the name it was made under, kept beside it.
    int fileOfRecord_ = -1;
    std::filesystem::path madeAs_;
    std::string settled_;
    std::mutex mutex_;
    bool lost_ = false;
    int unreadable_ = 0;
    std::chrono::steady_clock::time_point lastSure_; // the last sure sign of the hold
    bool doubted_ = false;                           // a call failed since
    bool released_ = false;
    std::string leftInPlace_;
};

} // namespace platform::db
