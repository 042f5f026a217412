/*
 * Decodes fixed-size records held in memory into typed cells, a field or a whole row at a time.
 * The constructor works out the field offsets once; reads and comparisons then find their bytes by
 * arithmetic alone.
 */
#include "platform/legacydb/TableRows.h"

#include <strings.h>

#include <cmath>
#include <cstring>

#include "platform/legacydb/src/CodePageText.h"
#include "platform/legacydb/src/StoredField.h"

namespace platform::legacydb {

TableRows::TableRows(const ParadoxTable& shape, const ParadoxRecords& records)
    : shape_(shape), records_(records), text_(std::make_unique<CodePageText>(shape.codePage))
{
    for (const ParadoxField& field : shape_.fields) {
        // The offset is taken before the size is added: sizes 4, 10 and 8 give offsets 0, 4 and
        // 14, and a record size of 22.
        offsets_.push_back(recordSize_);
        recordSize_ += static_cast<std::size_t>(field.size);
    }
    textsReturn_ = shape_.codePage == 1252 && text_->Known();
}

TableRows::~TableRows() = default;

int TableRows::FieldIndex(const std::string& name) const
{
    // Case is ignored, and the first of several matching names wins.
    for (std::size_t f = 0; f < shape_.fields.size(); ++f)
        if (strcasecmp(shape_.fields[f].name.c_str(), name.c_str()) == 0) return static_cast<int>(f);
    return -1;
}

// Neither index is checked, so the caller must keep both in range.
void TableRows::Field(std::size_t row, std::size_t field, FieldValue& cell)
{
    cell = FieldValue{};
    const auto* record = reinterpret_cast<const unsigned char*>(records_.bytes.data()) + row * recordSize_;
    bool same = true;
    // Kept records hold their memo texts themselves.
    ReadStoredField(shape_.fields[field], record + offsets_[field], *text_, textsReturn_, &cell, same);
    // The copy keeps a floating zero without its sign.
    if (auto* real = std::get_if<double>(&cell); real && *real == 0) *real = 0;
}

void TableRows::Get(std::size_t row, Row& values)
{
    values.resize(shape_.fields.size());
    for (std::size_t f = 0; f < values.size(); ++f) Field(row, f, values[f]);
}

// Orders the undecoded bytes as unsigned values, over the field's full stored width.
int TableRows::CompareStored(std::size_t a, std::size_t b, std::size_t field) const
{
    const char* bytes = records_.bytes.data() + offsets_[field];
    return std::memcmp(bytes + a * recordSize_, bytes + b * recordSize_,
                       static_cast<std::size_t>(shape_.fields[field].size));
}

} // namespace platform::legacydb
