#pragma once
// A change made by a process of its own that ends at a step of its commit,
// for the tests of what a crash leaves.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/legacydb/LegacyDatabase.h"
#include "platform/legacydb/ParadoxFile.h"

namespace platform::legacydb::crashed {

// Runs `change` in a child process that ends at the `occurrence`th time
// its commit reaches `at` (a test failure when it does not). The files of
// `folders` are then made an hour old: temporary files without a record
// are taken as left only after a while (their process may run on another
// computer).
void CrashedChange(const std::function<bool()>& change, CommitStep at, int occurrence,
                   const std::vector<std::string>& folders);

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& folder);

// The rows a statement over `tables` reads, a line each with the fields
// followed by '|' ("-" for a blank), or "refused: " and the engine's message:
// what a reader saw, to compare before and after a crash.
std::string RowsRead(LegacyDatabase& db, std::string_view sql, const std::vector<std::string>& tables);

} // namespace platform::legacydb::crashed
