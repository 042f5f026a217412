#include "ChildIndex.h"

#include <algorithm>
#include <numeric>

#include "platform/text/CaseFold.h"

namespace platform::storage::detail {

HRESULT ChildIndex::Build(GsfInfile* storage, const CompoundDirectory& directory, std::uint32_t entry)
{
    const std::vector<std::uint32_t>& stored = directory.Entry(entry).children;
    const int count = gsf_infile_num_children(storage);
    if (count < 0 || static_cast<std::size_t>(count) != stored.size()) return STG_E_DOCFILECORRUPT;
    names_.clear();
    names_.reserve(stored.size());
    for (int i = 0; i < count; ++i) {
        const char* name = gsf_infile_name_by_index(storage, i);
        if (!name) return STG_E_DOCFILECORRUPT;
        names_.emplace_back(name);
    }

    // Both lists sorted by name must pair off one to one.
    std::vector<std::size_t> byName(names_.size());
    std::iota(byName.begin(), byName.end(), std::size_t{0});
    std::sort(byName.begin(), byName.end(), [&](std::size_t a, std::size_t b) { return names_[a] < names_[b]; });
    std::vector<std::uint32_t> storedByName = stored;
    std::sort(storedByName.begin(), storedByName.end(),
              [&](std::uint32_t a, std::uint32_t b) { return directory.Entry(a).name < directory.Entry(b).name; });
    entries_.assign(names_.size(), 0);
    for (std::size_t i = 0; i < byName.size(); ++i) {
        if (names_[byName[i]] != directory.Entry(storedByName[i]).name) return STG_E_DOCFILECORRUPT;
        entries_[byName[i]] = storedByName[i];
    }

    exact_.clear();
    folded_.clear();
    for (std::size_t i = 0; i < names_.size(); ++i) {
        exact_.emplace(names_[i], static_cast<int>(i));
        folded_.emplace(platform::text::FoldedText(names_[i]), static_cast<int>(i));
    }
    return S_OK;
}

int ChildIndex::Find(std::string_view name) const
{
    if (const auto it = exact_.find(std::string(name)); it != exact_.end()) return it->second;
    const auto it = folded_.find(platform::text::FoldedText(name));
    return it == folded_.end() ? -1 : it->second;
}

} // namespace platform::storage::detail
