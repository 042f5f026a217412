#pragma once
// The keys of a table's records as its copy's unique key index holds them,
// for telling whether a record repeats the key of one before it without
// the copy: a key is the bytes of its fields, and a record with a blank key
// field (all its bytes zero) repeats none, as a blank is never equal to
// another in the index.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform::legacydb {

class RecordKeys {
public:
    // `fields`: each key field's place and size in a record.
    RecordKeys(std::vector<std::pair<std::size_t, std::size_t>> fields, std::size_t recordSize);

    // Takes record `index` of `records` (one record after another): false
    // when a record taken before has its key, and then it is not taken.
    bool Take(const std::string& records, std::size_t index);

private:
    bool Blank(const unsigned char* record) const;
    std::uint64_t Hash(const unsigned char* record) const;
    bool Same(const unsigned char* a, const unsigned char* b) const;
    void Grow(const std::string& records);

    std::vector<std::pair<std::size_t, std::size_t>> fields_;
    std::size_t recordSize_;
    std::vector<std::uint32_t> slots_; // a record's index + 1; 0 for a free slot
    std::size_t used_ = 0;
};

} // namespace platform::legacydb
