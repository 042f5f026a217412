#pragma once
// The rows of a table straight from the records its working copy keeps,
// without a statement: each value as a statement reading the copy gives it
// (a negative zero as zero, as the copy keeps it). Handed out by
// LegacyDatabase::ReadRows for the length of one call.
#include "platform/legacydb/FieldValue.h"
#include "platform/legacydb/ParadoxFile.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform::legacydb {

class CodePageText;

class TableRows {
public:
    TableRows(const ParadoxTable& shape, const ParadoxRecords& records);
    ~TableRows();
    TableRows(const TableRows&) = delete;
    TableRows& operator=(const TableRows&) = delete;

    const std::vector<ParadoxField>& Fields() const { return shape_.fields; }
    // The field named `name` without regard to case; -1 when there is none.
    int FieldIndex(const std::string& name) const;
    // Rows, in the copy's order (the order of its rowids).
    std::size_t Count() const { return records_.count; }
    // The value of field `field` of row `row` into `cell`.
    void Field(std::size_t row, std::size_t field, FieldValue& cell);
    // Every field of row `row`, in the fields' order.
    void Get(std::size_t row, Row& values);
    // Whether field `field` of row `a` comes before (< 0), with (0) or after
    // (> 0) that of row `b` in the order of their stored bytes: for a date
    // or a time field the order of their texts, a blank first.
    int CompareStored(std::size_t a, std::size_t b, std::size_t field) const;

private:
    const ParadoxTable& shape_;
    const ParadoxRecords& records_;
    std::vector<std::size_t> offsets_; // each field's place in a record
    std::size_t recordSize_ = 0;
    std::unique_ptr<CodePageText> text_;
    bool textsReturn_ = false;
};

} // namespace platform::legacydb
