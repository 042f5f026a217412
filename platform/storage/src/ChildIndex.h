#pragma once
// The elements of one open storage in the directory's order, found by name
// in constant time.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CompoundDirectory.h"

namespace platform::storage::detail {

class ChildIndex {
public:
    // Lists the elements of storage `entry` of the checked directory.
    void Build(const CompoundDirectory& directory, std::uint32_t entry);

    std::size_t Size() const { return entries_.size(); }
    const std::string& Name(std::size_t index) const { return directory_->Entry(entries_[index]).name; }
    std::uint32_t Entry(std::size_t index) const { return entries_[index]; }

    // The index of the element spelt `name`, else of the first one equal to
    // it without regard to case; -1 when there is none.
    int Find(std::string_view name) const;

private:
    const CompoundDirectory* directory_ = nullptr;
    std::vector<std::uint32_t> entries_;
    std::unordered_map<std::string, int> exact_;
    std::unordered_map<std::string, int> folded_;
};

} // namespace platform::storage::detail
