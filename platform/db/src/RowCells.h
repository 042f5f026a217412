#pragma once
// A row's cells handed over by the engine in one piece: an SQL function of
// the connection packs the cells it is given into one blob, so a long read
// takes one column call a row instead of one per column (each column call
// takes the connection's lock and checks its state again).
#include <sqlite3.h>

#include <string_view>
#include <vector>

#include "platform/db/RecordBinding.h"

namespace platform::db::detail {

// The function's name: "SELECT <name>(a, b, c) FROM ..." gives the cells of
// a, b and c, in that order, as one blob.
inline constexpr const char* kRowCellsFunction = "platform_row_cells";

// Makes the function known to a connection (an engine result code).
int registerRowCells(sqlite3* db);

// A cell as the engine holds it: a number without conversion, or neither.
RecordBinding::RawCell rawCell(sqlite3_value* value);

// The cells of one packed row: `cells` and `texts` get one entry per cell
// (`texts` holds the text or blob bytes of an Other cell, empty otherwise;
// the views point into `packed`). False when `packed` is no packed row.
bool unpackRowCells(std::string_view packed, std::vector<RecordBinding::RawCell>& cells,
                    std::vector<std::string_view>& texts);

// The cells of the packed row in `column` of the statement's current row (one
// column call; the views hold until the next step); raises DbError from
// `source` when the column holds no packed row of that many cells.
void unpackColumnCells(sqlite3_stmt* stmt, int column, std::vector<RecordBinding::RawCell>& cells,
                       std::vector<std::string_view>& texts, const char* source);

} // namespace platform::db::detail
