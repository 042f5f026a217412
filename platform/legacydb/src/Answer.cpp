#include "platform/legacydb/Answer.h"

#include "platform/legacydb/EngineCodes.h"

#include <algorithm>

namespace platform::legacydb {

Answer::Answer(std::vector<std::string> columns, std::vector<Row> rows) : columns_(std::move(columns)), count_(rows.size())
{
    runs_.emplace_back();
    runs_.back().reserve(rows.size() * columns_.size());
    for (Row& row : rows) {
        row.resize(columns_.size());
        for (FieldValue& v : row) runs_.back().push_back(std::move(v));
    }
}

Answer::Answer(std::vector<std::string> columns, std::vector<FieldValue> cells)
    : columns_(std::move(columns)), count_(columns_.empty() ? 0 : cells.size() / columns_.size())
{
    runs_.push_back(std::move(cells));
}

Answer::Answer(Runs, std::vector<std::string> columns, std::vector<std::vector<FieldValue>> runs)
    : columns_(std::move(columns)), runs_(std::move(runs))
{
    if (!columns_.empty())
        for (const auto& run : runs_) count_ += run.size() / columns_.size();
}

std::unique_ptr<Answer> Answer::FromRuns(std::vector<std::string> columns, std::vector<std::vector<FieldValue>> runs)
{
    return std::unique_ptr<Answer>(new Answer(Runs{}, std::move(columns), std::move(runs)));
}

void Answer::CopyRow(Row& row)
{
    const std::size_t width = columns_.size();
    while (run_ < runs_.size() && at_ + width > runs_[run_].size()) {
        ++run_;
        at_ = 0;
    }
    const auto first = runs_[run_].begin() + static_cast<std::ptrdiff_t>(at_);
    row.assign(first, first + static_cast<std::ptrdiff_t>(width));
    at_ += width;
    ++position_;
}

int Answer::ReadBlock(std::size_t wanted, std::vector<Row>& block)
{
    // Rows of the block are reused, so reading in blocks allocates little.
    const std::size_t n = std::min(wanted, count_ - std::min(position_, count_));
    block.resize(n);
    for (std::size_t i = 0; i < n; ++i) CopyRow(block[i]);
    return n == wanted ? kOk : kErrEndOfFile;
}

int Answer::NextRow(Row& row)
{
    if (position_ >= count_) return kErrEndOfFile;
    CopyRow(row);
    return kOk;
}


} // namespace platform::legacydb
