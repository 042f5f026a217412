#pragma once
// How an import hands a section's entries to a collection: in consecutive
// blocks of at most `perAdd` entries (the last one shorter), in file order.
#include <algorithm>
#include <cstddef>

namespace VelKjfConv {

template <class Add>
void ForEachBlock(std::size_t count, std::size_t perAdd, Add add)
{
    for (std::size_t first = 0; perAdd > 0 && first < count; first += perAdd)
        add(first, std::min(perAdd, count - first));
}

} // namespace VelKjfConv
