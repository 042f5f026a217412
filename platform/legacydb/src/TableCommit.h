#pragma once
// Replacing a table's files (table, memo file, primary index) all or
// nothing across a crash. The new files are written and flushed under
// temporary names first; then a commit record naming each temporary file
// and the file it replaces is written beside each table (whole, flushed,
// renamed into place): from that moment the replacement counts as done.
// The renames follow, and the records are removed. A later open of the
// folder or table finishes what a process that ended left behind: a
// record's renames are completed; temporary files without a record are
// removed, the old files staying as they were.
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

// Finishes a replacement of the table `path` that a process which ended
// left unfinished; waits a little for one under way in a living process.
void RecoverTableCommit(const std::string& path);

// Whether a commit record of one of the tables the renames replace is
// there: their temporary files are then kept for its completion.
bool CommitRecorded(const std::vector<std::pair<std::string, std::string>>& renames);

} // namespace platform::legacydb
