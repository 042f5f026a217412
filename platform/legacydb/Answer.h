#pragma once
// The answer of a query: its rows held in order, read in blocks or one by one
// from a position that Rewind puts back to the first row.
#include "platform/legacydb/FieldValue.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform::legacydb {

class Answer {
public:
    Answer(std::vector<std::string> columns, std::vector<Row> rows);
    // The rows as one run of fields, row after row (`columns.size()` fields each).
    Answer(std::vector<std::string> columns, std::vector<FieldValue> cells);
    // The rows as runs of fields one after the other, each run whole rows.
    static std::unique_ptr<Answer> FromRuns(std::vector<std::string> columns,
                                            std::vector<std::vector<FieldValue>> runs);

    std::size_t RecordCount() const { return count_; }
    const std::vector<std::string>& Columns() const { return columns_; }
    void Rewind() { position_ = run_ = at_ = 0; }

    // Replaces `block` with up to `wanted` rows from the current position:
    // kOk when `wanted` rows came, kErrEndOfFile when fewer were left.
    int ReadBlock(std::size_t wanted, std::vector<Row>& block);
    // The row at the current position, then moves on; kErrEndOfFile at the end.
    int NextRow(Row& row);

private:
    struct Runs {};
    Answer(Runs, std::vector<std::string> columns, std::vector<std::vector<FieldValue>> runs);
    // Copies the row at the position into `row` and moves on.
    void CopyRow(Row& row);

    std::vector<std::string> columns_;
    // The fields in a few runs, so that an answer of unknown size grows
    // without moving what it holds.
    std::vector<std::vector<FieldValue>> runs_;
    std::size_t count_ = 0;
    std::size_t position_ = 0;
    std::size_t run_ = 0; // the position's run
    std::size_t at_ = 0;  // and its first field there
};

// The blank a row's missing field reads as.
inline constexpr FieldValue kNoField{};

// Field `number` of a row, counted from 1 as the columns of the SELECT list;
// blank when the row has no such field. Inline: every field of every row
// read passes here.
inline const FieldValue& FieldOf(const Row& row, int number)
{
    if (number < 1 || static_cast<std::size_t>(number) > row.size()) return kNoField;
    return row[static_cast<std::size_t>(number) - 1];
}

} // namespace platform::legacydb
