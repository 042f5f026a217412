#pragma once
// Replacing a table's files (table, memo file, primary index) all or
// nothing across a crash. The new files are written and flushed under
// temporary names first; then a commit record naming each temporary file
// and the file it replaces is written beside each table (whole, flushed,
// renamed into place): from that moment the replacement counts as done.
// The renames follow (the table's file last), and the records are removed.
// The next writer of the table, or an open of its folder for writing,
// finishes what a process that ended left behind, under the table's lock: a
// record's renames are completed; temporary files without a record are
// removed, the old files staying as they were. Readers change nothing: they
// read a recorded replacement's files where they still lie.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/legacydb/ParadoxFile.h"

namespace platform::legacydb {

// Renames each temporary file over its final one as described above (with
// Flush::No, for fixtures, simply renamed). kErrStatement with `message`
// when the replacement could not be made; it is then either not begun or
// left for completion (its temporary files stay for that).
int CommitRenames(const std::vector<std::pair<std::string, std::string>>& renames, Flush flush, std::string& message);

// Takes the writers' lock of the table `path` into `lockFd`: an exclusive
// lock on the file the name gives, taken again until it is held on the file
// that stands. A replacement recorded and left unfinished is finished under
// the lock first, so that the lock ends on the file it put in place.
// kErrLocked when `deadline` passes (or the replacement cannot be
// finished), kErrNoSuchTable without the file.
int LockTable(const std::string& path, std::chrono::steady_clock::time_point deadline, int& lockFd,
              std::string& message);

// The files that hold the committed version of a table (its memo file ""
// for the one beside it), and the text of its commit record ("" for none).
struct TableVersion {
    std::string table;
    std::string memo;
    std::string record;
};
// The committed version of the table `path` as it now
// stands: its own files, or where a replacement is recorded (under way or
// left unfinished), the record's temporary files still there in place of
// the ones they replace. Reading never finishes a replacement.
TableVersion CommittedVersion(const std::string& path);
// Whether the commit record of `path` is still the one `version` was taken
// under. Together with the table's file still being the one held since
// before `version` was taken, this tells that what was read between is one
// whole committed version: a replacement renames its table's file last and
// removes its record after that.
bool SameRecord(const std::string& path, const TableVersion& version);

// Whether a commit record of one of the tables the renames replace is
// there: their temporary files are then kept for its completion.
bool CommitRecorded(const std::vector<std::pair<std::string, std::string>>& renames);

// What a replacement left unfinished in `folder` (commit records and
// temporary files), one line each naming the file, for a reader that
// leaves the folder as it is.
std::vector<std::string> UnfinishedCommits(const std::string& folder);

} // namespace platform::legacydb
