#include "DirectoryTree.h"

#include <algorithm>
#include <bit>
#include <string>

#include <unicode/uchar.h>

namespace platform::storage::detail {

namespace {

std::u16string UpperUnits(const std::u16string& name)
{
    std::u16string upper(name);
    for (char16_t& c : upper) {
        // A surrogate alone has no case; every other unit maps one to one.
        if (c < 0xD800 || c > 0xDFFF) c = static_cast<char16_t>(u_toupper(c));
    }
    return upper;
}

struct Keyed {
    std::u16string upper;
    const WriterNode* node;
};

bool Before(const Keyed& a, const Keyed& b)
{
    if (a.upper.size() != b.upper.size()) return a.upper.size() < b.upper.size();
    if (a.upper != b.upper) return a.upper < b.upper;
    // Names that differ only where upper-casing joins them keep one order.
    return a.node->name < b.node->name;
}

// Hangs sorted[lo, hi) under the middle one and returns its entry. Halving
// keeps every path from the top to a missing link within one step of the
// others: the nodes of the last, unfilled level are red, all others black,
// so every path passes the same number of black nodes.
std::uint32_t Build(const std::vector<Keyed>& sorted, std::size_t lo, std::size_t hi, unsigned depth, unsigned fullLevels,
                    std::vector<EntryLinks>& links)
{
    if (lo >= hi) return c_noEntry;
    const std::size_t mid = lo + (hi - lo) / 2;
    const std::uint32_t entry = sorted[mid].node->entry;
    links[entry].left = Build(sorted, lo, mid, depth + 1, fullLevels, links);
    links[entry].right = Build(sorted, mid + 1, hi, depth + 1, fullLevels, links);
    links[entry].red = depth >= fullLevels;
    return entry;
}

} // namespace

std::vector<EntryLinks> DirectoryLinks(const std::vector<std::unique_ptr<WriterNode>>& nodes)
{
    std::vector<EntryLinks> links(nodes.size());
    std::vector<Keyed> sorted;
    for (const auto& node : nodes) {
        if (!node->isStorage || node->children.empty()) continue;
        sorted.clear();
        sorted.reserve(node->children.size());
        for (const WriterNode* child : node->children) sorted.push_back({UpperUnits(child->name), child});
        std::sort(sorted.begin(), sorted.end(), Before);
        // Levels 0 .. fullLevels-1 are filled: 2^fullLevels - 1 <= n.
        const unsigned fullLevels = static_cast<unsigned>(std::bit_width(sorted.size() + 1)) - 1;
        links[node->entry].child = Build(sorted, 0, sorted.size(), 0, fullLevels, links);
    }
    return links;
}

} // namespace platform::storage::detail
