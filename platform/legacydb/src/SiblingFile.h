#pragma once
// The files that belong to a table X.DB lie beside it with other
// extensions (X.MB, X.PX); a folder copied from the older system may spell
// them in any case.
#include <string>

namespace platform::legacydb {

// The file beside `table` with `extension` (".MB", ".PX"): the existing one
// in whatever case, else the name in the case of the table's extension.
std::string SiblingFile(const std::string& table, const char* extension);

} // namespace platform::legacydb
