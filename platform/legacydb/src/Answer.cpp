#include "platform/legacydb/Answer.h"

#include "platform/legacydb/EngineCodes.h"

#include <algorithm>

namespace platform::legacydb {

Answer::Answer(std::vector<std::string> columns, std::vector<Row> rows) : columns_(std::move(columns)), count_(rows.size())
{
    for (Row& row : rows) {
        row.resize(columns_.size());
        for (FieldValue& v : row) cells_.push_back(std::move(v));
    }
}

Answer::Answer(std::vector<std::string> columns, std::vector<FieldValue> cells)
    : columns_(std::move(columns)), cells_(std::move(cells)),
      count_(columns_.empty() ? 0 : cells_.size() / columns_.size())
{
}

void Answer::CopyRow(std::size_t index, Row& row) const
{
    const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(index * columns_.size());
    row.assign(first, first + static_cast<std::ptrdiff_t>(columns_.size()));
}

int Answer::ReadBlock(std::size_t wanted, std::vector<Row>& block)
{
    // Rows of the block are reused, so reading in blocks allocates little.
    const std::size_t n = std::min(wanted, count_ - std::min(position_, count_));
    block.resize(n);
    for (std::size_t i = 0; i < n; ++i) CopyRow(position_++, block[i]);
    return n == wanted ? kOk : kErrEndOfFile;
}

int Answer::NextRow(Row& row)
{
    if (position_ >= count_) return kErrEndOfFile;
    CopyRow(position_++, row);
    return kOk;
}

const FieldValue& FieldOf(const Row& row, int number)
{
    static const FieldValue blank;
    if (number < 1 || static_cast<std::size_t>(number) > row.size()) return blank;
    return row[static_cast<std::size_t>(number) - 1];
}

} // namespace platform::legacydb
