#pragma once
// The row filter GetCount accepts: terms "<column> <operator> <number>"
// joined by AND, each column one of the table's, each number bound as a
// value ("ID = 5 and BG > 0"). Anything else is refused, so no caller's text
// ever becomes part of a statement.
#include <string>
#include <vector>

#include "platform/legacydb/FieldValue.h"

namespace JXComObj {

// Turns `filter` into a condition with bound values; false when it is not of that form.
bool ParseCountFilter(const std::string& filter, const std::vector<std::string>& columns, std::string& condition,
                      platform::legacydb::Row& values);

} // namespace JXComObj
