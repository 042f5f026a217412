#pragma once
// An allocation table kept by its sectors: a sector that the table's list
// marks free is not stored and answers free for every link it stands for,
// so a file whose list names millions of free table sectors costs what it
// holds, never the links its size claims.
#include <cstdint>
#include <vector>

#include "CompoundFormat.h"

namespace platform::storage::detail {

class LinkTable {
public:
    // An empty table of sectors of 2^`perSectorShift` links, describing
    // `size` sectors: every link free until its sector is stored.
    void Reset(unsigned perSectorShift, std::uint64_t size)
    {
        shift_ = perSectorShift;
        links_.clear();
        stored_.clear();
        size_ = size;
    }

    // Stores sector `place` of the table (after those stored before it):
    // room for its links, to be filled.
    std::uint32_t* AddSector(std::uint32_t place)
    {
        stored_.resize(place, c_notStored);
        stored_.push_back(static_cast<std::uint32_t>(links_.size() >> shift_));
        links_.resize(links_.size() + (std::size_t{1} << shift_), c_free);
        return links_.data() + links_.size() - (std::size_t{1} << shift_);
    }

    // The sectors it describes.
    std::uint64_t size() const { return size_; }
    std::uint32_t operator[](std::uint64_t s) const
    {
        if (s >= size_ || (s >> shift_) >= stored_.size()) return c_free;
        const std::uint32_t at = stored_[static_cast<std::size_t>(s >> shift_)];
        return at == c_notStored ? c_free : links_[(std::size_t{at} << shift_) + static_cast<std::size_t>(s & ((std::uint64_t{1} << shift_) - 1))];
    }
    // Calls `each(s, link)` for the links of the stored sectors, in order:
    // every other link is free. Stops at the first `each` that answers true.
    template <typename Each>
    bool AnyStored(Each each) const
    {
        for (std::size_t p = 0; p < stored_.size(); ++p) {
            if (stored_[p] == c_notStored) continue;
            const std::uint64_t first = std::uint64_t{p} << shift_;
            for (std::uint64_t k = 0; k < (std::uint64_t{1} << shift_) && first + k < size_; ++k)
                if (each(first + k, (*this)[first + k])) return true;
        }
        return false;
    }

private:
    static constexpr std::uint32_t c_notStored = 0xFFFFFFFF;
    unsigned shift_ = 7;
    std::vector<std::uint32_t> links_;   // the stored sectors' links, sector after sector
    std::vector<std::uint32_t> stored_;  // per sector of the table up to the last stored: where its links lie, or c_notStored
    std::uint64_t size_ = 0;
};

} // namespace platform::storage::detail
