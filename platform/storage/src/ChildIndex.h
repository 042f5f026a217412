#pragma once
// The elements of one open storage in libgsf's order, found by name in
// constant time, each matched with its entry of the checked directory.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <gsf/gsf-infile.h>

#include "CompoundDirectory.h"
#include "platform/com/HResult.h"

namespace platform::storage::detail {

class ChildIndex {
public:
    // Lists the elements of `storage` (directory entry `entry`) once. An
    // element that libgsf left out or named otherwise than the directory
    // does: STG_E_DOCFILECORRUPT.
    HRESULT Build(GsfInfile* storage, const CompoundDirectory& directory, std::uint32_t entry);

    std::size_t Size() const { return names_.size(); }
    const std::string& Name(std::size_t index) const { return names_[index]; }
    std::uint32_t Entry(std::size_t index) const { return entries_[index]; }

    // The index of the element spelt `name`, else of the first one equal to
    // it without regard to case; -1 when there is none.
    int Find(std::string_view name) const;

private:
    std::vector<std::string> names_;
    std::vector<std::uint32_t> entries_;
    std::unordered_map<std::string, int> exact_;
    std::unordered_map<std::string, int> folded_;
};

} // namespace platform::storage::detail
