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
    for (const auto& [at, size] : fields_) {
        unsigned char any = 0;
        for (std::size_t i = 0; i < size; ++i) any |= record[at + i];
        if (!any) return true;
    }
    return false;
}

std::uint64_t RecordKeys::Hash(const unsigned char* record) const
{
    // The key's bytes eight at a time, each eight mixed in by a multiply.
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (const auto& [at, size] : fields_) {
        for (std::size_t i = 0; i < size; i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, record + at + i, std::min<std::size_t>(8, size - i));
            h = (h ^ word) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        }
    }
    return h * 0xC4CEB9FE1A85EC53ull; // the high half places and tells keys apart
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
