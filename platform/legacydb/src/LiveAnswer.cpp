#include "platform/legacydb/LiveAnswer.h"

#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/LegacyDatabase.h"

namespace platform::legacydb {

LiveAnswer::LiveAnswer(LegacyDatabase& database, std::string qualifiedTable, std::string rowid,
                       std::vector<std::string> columns)
    : database_(database), table_(std::move(qualifiedTable)), rowid_(std::move(rowid)), columns_(std::move(columns))
{
}

LiveAnswer::~LiveAnswer()
{
    if (open_) database_.Rollback();
}

int LiveAnswer::NextRecord(Row& row)
{
    if (position_ >= rows_.size()) return kErrEndOfFile;
    current_ = position_++;
    row = rows_[current_];
    pending_.clear();
    return kOk;
}

void LiveAnswer::PutField(int number, FieldValue value) { pending_[number] = std::move(value); }

int LiveAnswer::ModifyRecord()
{
    if (!open_ || current_ >= rows_.size()) return kErrInvalidHandle;
    if (pending_.empty()) return kOk;
    std::string sql = "UPDATE " + table_ + " SET ";
    Row values;
    for (const auto& [number, value] : pending_) {
        if (number < 1 || static_cast<std::size_t>(number) > columns_.size()) return kErrInvalidValue;
        sql += (values.empty() ? "\"" : ", \"") + columns_[static_cast<std::size_t>(number) - 1] + "\" = ?";
        values.push_back(value);
    }
    sql += " WHERE " + rowid_ + " = ?";
    values.emplace_back(rowids_[current_]);
    int rc = database_.Execute(sql, {}, values);
    if (rc != kOk) return rc;
    database_.MarkChanged(table_);
    for (const auto& [number, value] : pending_) rows_[current_][static_cast<std::size_t>(number) - 1] = value;
    pending_.clear();
    return kOk;
}

int LiveAnswer::Close()
{
    if (!open_) return kOk;
    open_ = false;
    return database_.Commit();
}

} // namespace platform::legacydb
