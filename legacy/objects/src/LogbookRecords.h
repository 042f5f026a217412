#pragma once
// A patient's logbook rows read straight from the records of the logbook
// table, without a statement: the rows the gateway's query gives (the
// patient's, within a window of dates, ordered by date and time), in the
// same order and with the same values.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/legacydb/FieldValue.h"
#include "platform/legacydb/LegacyDatabase.h"

namespace JXComObj {

struct LogbookWindow {
    std::int64_t patient = 0;
    bool bounded = false;                       // else every date, and rows without one
    platform::legacydb::FieldValue from, to;    // bounds as the query binds them (blank: none)
};

// Hands the rows (fields in the order of `columns`) to `take` in blocks of
// `block` rows, after telling `reserve` their count. kErrNotSupported
// before anything was handed when the rows must be read by a query: the
// table's rows are in its working copy only, or its fields are not the
// ones whose values the query compares as read here.
int ReadLogbookRecords(platform::legacydb::LegacyDatabase& database, const std::string& table,
                       const std::vector<std::string>& columns, const LogbookWindow& window, std::size_t block,
                       const std::function<void(std::size_t)>& reserve,
                       const std::function<void(const std::vector<platform::legacydb::Row>&)>& take);

} // namespace JXComObj
