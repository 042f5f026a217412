#pragma once
// One mark per sector of an area, kept in pages made when a mark is first
// set: a file whose size claims billions of sectors costs the marks of the
// sectors its tables and chains actually name, not one bit (nor one page's
// slot) per claimed sector.
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::storage::detail {

class SectorMarks {
public:
    // `count` sectors, none marked.
    void Reset(std::uint32_t count)
    {
        groups_.clear();
        groups_.resize((std::uint64_t{count} + c_groupBits - 1) / c_groupBits);
    }

    bool IsSet(std::uint32_t s) const
    {
        const auto& group = groups_[s / c_groupBits];
        if (!group) return false;
        const auto& page = group[(s % c_groupBits) / c_pageBits];
        return page && (page[(s % c_pageBits) / 64] >> (s % 64) & 1) != 0;
    }

    void Set(std::uint32_t s)
    {
        auto& group = groups_[s / c_groupBits];
        if (!group) group = std::make_unique<Page[]>(c_groupBits / c_pageBits);
        auto& page = group[(s % c_groupBits) / c_pageBits];
        if (!page) page = std::make_unique<std::uint64_t[]>(c_pageBits / 64);
        page[(s % c_pageBits) / 64] |= std::uint64_t{1} << (s % 64);
    }

private:
    using Page = std::unique_ptr<std::uint64_t[]>;
    static constexpr std::uint32_t c_pageBits = std::uint32_t{1} << 15;
    // Pages in groups made when one of theirs is: the groups' slots cost a
    // few hundred words at most, whatever the sector count.
    static constexpr std::uint64_t c_groupBits = std::uint64_t{1} << 25;
    std::vector<std::unique_ptr<Page[]>> groups_;
};

} // namespace platform::storage::detail
