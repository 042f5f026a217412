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
    // `fields`: each key field's place and size in a record; `expected`:
    // about how many records will be taken.
    RecordKeys(std::vector<std::pair<std::size_t, std::size_t>> fields, std::size_t recordSize,
               std::size_t expected = 0);

    // Takes record `index` of `records` (one record after another): false
    // when a record taken before has its key, and then it is not taken.
    bool Take(const std::string& records, std::size_t index);

private:
    bool Blank(const unsigned char* record) const;
    std::uint64_t Hash(const unsigned char* record) const;
    bool Same(const unsigned char* a, const unsigned char* b) const;
    void Grow();

    std::vector<std::pair<std::size_t, std::size_t>> fields_;
    std::size_t recordSize_;
    // A record's index + 1 in the low half, its key's hash in the high half
    // (most records of other keys are passed over without reading them);
    // 0 for a free slot.
    std::vector<std::uint64_t> slots_;
    std::size_t used_ = 0;
};

} // namespace platform::legacydb
