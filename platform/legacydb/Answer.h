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

    std::size_t RecordCount() const { return rows_.size(); }
    const std::vector<std::string>& Columns() const { return columns_; }
    void Rewind() { position_ = 0; }

    // Replaces `block` with up to `wanted` rows from the current position:
    // kOk when `wanted` rows came, kErrEndOfFile when fewer were left.
    int ReadBlock(std::size_t wanted, std::vector<Row>& block);
    // The row at the current position, then moves on; kErrEndOfFile at the end.
    int NextRow(Row& row);

private:
    std::vector<std::string> columns_;
    std::vector<Row> rows_;
    std::size_t position_ = 0;
};

// Field `number` of a row, counted from 1 as the columns of the SELECT list;
// blank when the row has no such field.
const FieldValue& FieldOf(const Row& row, int number);

} // namespace platform::legacydb
