/*
 * Maps the names of a storage's elements to their indexes in two hash tables, and looks a name up
 * by exact spelling before folded case.
 */
#include "ChildIndex.h"

#include "platform/text/CaseFold.h"

namespace platform::storage::detail {

void ChildIndex::Build(const CompoundDirectory& directory, std::uint32_t entry)
{
    directory_ = &directory;
    entries_ = directory.Entry(entry).children;
    exact_.clear();
    folded_.clear();
    exact_.reserve(entries_.size());
    folded_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        exact_.emplace(Name(i), static_cast<int>(i));
        // emplace keeps the first of equal keys, so for "ab" and "AB" the folded table holds the
        // earlier index.
        folded_.emplace(platform::text::FoldedText(Name(i)), static_cast<int>(i));
    }
}

int ChildIndex::Find(std::string_view name) const
{
    if (const auto it = exact_.find(std::string(name)); it != exact_.end()) return it->second;
    const auto it = folded_.find(platform::text::FoldedText(name));
    return it == folded_.end() ? -1 : it->second;
}

} // namespace platform::storage::detail
