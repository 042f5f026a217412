#include "platform/legacydb/Answer.h"

#include "platform/legacydb/EngineCodes.h"

namespace platform::legacydb {

Answer::Answer(std::vector<std::string> columns, std::vector<Row> rows)
    : columns_(std::move(columns)), rows_(std::move(rows))
{
}

int Answer::ReadBlock(std::size_t wanted, std::vector<Row>& block)
{
    block.clear();
    while (block.size() < wanted && position_ < rows_.size()) block.push_back(rows_[position_++]);
    return block.size() == wanted ? kOk : kErrEndOfFile;
}

int Answer::NextRow(Row& row)
{
    if (position_ >= rows_.size()) return kErrEndOfFile;
    row = rows_[position_++];
    return kOk;
}

const FieldValue& FieldOf(const Row& row, int number)
{
    static const FieldValue blank;
    if (number < 1 || static_cast<std::size_t>(number) > row.size()) return blank;
    return row[static_cast<std::size_t>(number) - 1];
}

} // namespace platform::legacydb
