#pragma once
// One version of every table a run reads. The engine reads a table again
// whenever another process committed to it; a run that queried a table once
// per patient would then mix versions (a row moved between patients coming
// out twice or not at all).
#include <functional>
#include <string>

#include "platform/legacydb/LegacyDatabase.h"

namespace VelKjfConv {

// Holds the tables `read` reads (every table the run uses) as read, and
// reads them again while a commit fell between their reads: afterwards the
// database's statements see versions that all stood together at one moment,
// whatever is committed during the run. The result of `read`, or
// kErrLocked with `message` when commits keep falling between the reads.
int ReadOneVersion(platform::legacydb::LegacyDatabase& database, const std::function<int()>& read,
                   std::string& message);

} // namespace VelKjfConv
