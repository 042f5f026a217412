#pragma once
// The links of a compound file's directory: each storage's children form a
// red-black tree ordered as the format orders names (shorter UTF-16 names
// first, then by upper-cased code units).
#include <cstdint>
#include <memory>
#include <vector>

#include "CompoundFormat.h"
#include "WriterNode.h"

namespace platform::storage::detail {

struct EntryLinks {
    std::uint32_t left = c_noEntry;
    std::uint32_t right = c_noEntry;
    std::uint32_t child = c_noEntry; // the root of a storage's children's tree
    bool red = false;
};

// The links of every node, indexed by its entry number (its place in
// `nodes`). Time n log n in the elements.
std::vector<EntryLinks> DirectoryLinks(const std::vector<std::unique_ptr<WriterNode>>& nodes);

} // namespace platform::storage::detail
