#pragma once
// A live answer: the rows of one table that a condition selects, read inside
// a write transaction of their own, so that the current row can be changed
// and the change is written with everything read before it. Close commits;
// an answer destroyed without Close takes its changes back.
#include "platform/legacydb/FieldValue.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform::legacydb {

class LegacyDatabase;

class LiveAnswer {
public:
    ~LiveAnswer();
    LiveAnswer(const LiveAnswer&) = delete;
    LiveAnswer& operator=(const LiveAnswer&) = delete;

    std::size_t RecordCount() const { return rows_.size(); }
    void Rewind() { position_ = 0; }
    // Makes the next row current and gives its fields; kErrEndOfFile at the end.
    int NextRecord(Row& row);
    // Field `number` (from 1, in the order of the answer's columns) of the
    // current row takes `value` when the row is modified.
    void PutField(int number, FieldValue value);
    // Writes the put fields into the current row of the table.
    int ModifyRecord();
    // Commits what was modified; the answer is finished afterwards.
    int Close();

private:
    friend class LegacyDatabase;
    // `rowid`: the name of the table copy's rowid that no field takes.
    LiveAnswer(LegacyDatabase& database, std::string qualifiedTable, std::string rowid,
               std::vector<std::string> columns);

    LegacyDatabase& database_;
    std::string table_;
    std::string rowid_;
    std::vector<std::string> columns_;
    std::vector<std::int64_t> rowids_;
    std::vector<Row> rows_;
    std::size_t position_ = 0;
    std::size_t current_ = SIZE_MAX;
    std::map<int, FieldValue> pending_;
    bool open_ = true;
};

} // namespace platform::legacydb
