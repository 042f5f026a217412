#pragma once
// The answer of a query: its rows held in order, read in blocks or one by one
// from a position that Rewind puts back to the first row.
#include "platform/legacydb/FieldValue.h"

#include <cstddef>
#include <string>
#include <vector>

namespace platform::legacydb {

class Answer {
public:
    Answer(std::vector<std::string> columns, std::vector<Row> rows);
    // The rows as one run of fields, row after row (`columns.size()` fields each).
    Answer(std::vector<std::string> columns, std::vector<FieldValue> cells);

    std::size_t RecordCount() const { return count_; }
    const std::vector<std::string>& Columns() const { return columns_; }
    void Rewind() { position_ = 0; }

    // Replaces `block` with up to `wanted` rows from the current position:
    // kOk when `wanted` rows came, kErrEndOfFile when fewer were left.
    int ReadBlock(std::size_t wanted, std::vector<Row>& block);
    // The row at the current position, then moves on; kErrEndOfFile at the end.
    int NextRow(Row& row);

private:
    void CopyRow(std::size_t index, Row& row) const;

    std::vector<std::string> columns_;
    std::vector<FieldValue> cells_; // one allocation for the whole answer
    std::size_t count_ = 0;
    std::size_t position_ = 0;
};

// Field `number` of a row, counted from 1 as the columns of the SELECT list;
// blank when the row has no such field.
const FieldValue& FieldOf(const Row& row, int number);

} // namespace platform::legacydb
