#pragma once
// One mark per sector of an area, kept in pages made when a mark is first
// set: a file whose size claims billions of sectors costs the marks of the
// sectors its tables and chains actually name, not one bit per claimed sector.
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::storage::detail {

class SectorMarks {
public:
    // `count` sectors, none marked.
    void Reset(std::uint32_t count)
    {
        pages_.clear();
        pages_.resize((std::uint64_t{count} + c_pageBits - 1) / c_pageBits);
    }

    bool IsSet(std::uint32_t s) const
    {
        const auto& page = pages_[s / c_pageBits];
        return page && (page[(s % c_pageBits) / 64] >> (s % 64) & 1) != 0;
    }

    void Set(std::uint32_t s)
    {
        auto& page = pages_[s / c_pageBits];
        if (!page) page = std::make_unique<std::uint64_t[]>(c_pageBits / 64);
        page[(s % c_pageBits) / 64] |= std::uint64_t{1} << (s % 64);
    }

private:
    static constexpr std::uint32_t c_pageBits = std::uint32_t{1} << 15;
    std::vector<std::unique_ptr<std::uint64_t[]>> pages_;
};

} // namespace platform::storage::detail
