#include "platform/legacydb/src/RecordKeys.h"

#include <algorithm>
#include <cstring>

namespace platform::legacydb {

RecordKeys::RecordKeys(std::vector<std::pair<std::size_t, std::size_t>> fields, std::size_t recordSize,
                       std::size_t expected)
    : fields_(std::move(fields)), recordSize_(recordSize)
{
    std::size_t size = 1024;
    while (size < expected * 2) size *= 2;
    slots_.assign(size, 0);
}

bool RecordKeys::Blank(const unsigned char* record) const
{
    return std::any_of(fields_.begin(), fields_.end(), [&](const auto& field) {
        const unsigned char* v = record + field.first;
        return std::all_of(v, v + field.second, [](unsigned char b) { return b == 0; });
    });
}

std::uint64_t RecordKeys::Hash(const unsigned char* record) const
{
    std::uint64_t h = 14695981039346656037ull; // FNV-1a
    for (const auto& [at, size] : fields_)
        for (std::size_t i = 0; i < size; ++i) h = (h ^ record[at + i]) * 1099511628211ull;
    return h ^ (h << 29); // the high half places and tells keys apart
}

bool RecordKeys::Same(const unsigned char* a, const unsigned char* b) const
{
    return std::all_of(fields_.begin(), fields_.end(),
                       [&](const auto& field) { return std::memcmp(a + field.first, b + field.first, field.second) == 0; });
}

void RecordKeys::Grow()
{
    std::vector<std::uint64_t> old(slots_.size() * 2, 0);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (std::uint64_t taken : old) {
        if (!taken) continue;
        std::size_t at = (taken >> 32) & mask;
        while (slots_[at]) at = (at + 1) & mask;
        slots_[at] = taken;
    }
}

bool RecordKeys::Take(const std::string& records, std::size_t index)
{
    const auto* base = reinterpret_cast<const unsigned char*>(records.data());
    const unsigned char* record = base + index * recordSize_;
    if (Blank(record)) return true;
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t hash = Hash(record) & 0xFFFFFFFF00000000ull;
    std::size_t at = (hash >> 32) & mask;
    for (; slots_[at]; at = (at + 1) & mask)
        if ((slots_[at] & 0xFFFFFFFF00000000ull) == hash &&
            Same(base + ((slots_[at] & 0xFFFFFFFFu) - 1) * recordSize_, record))
            return false;
    slots_[at] = hash | static_cast<std::uint32_t>(index + 1);
    ++used_;
    return true;
}

} // namespace platform::legacydb
