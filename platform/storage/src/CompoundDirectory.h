#pragma once
// The directory of a compound file as the file's bytes hold it, read apart
// from libgsf and checked whole when the file is opened.
//
// libgsf skips a directory entry it cannot make sense of (an unknown type, a
// stream longer than the file, a child number past the directory) with only
// a warning, together with every entry below it in the directory's tree, and
// turns a damaged name into another name. The file would then read as a
// shorter good one. Here every entry that the root reaches is checked, so
// such a file is refused as damaged instead.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/HResult.h"
#include "platform/storage/StorageTypes.h"

namespace platform::storage::detail {

// One element the directory's tree reaches.
struct DirectoryEntry {
    std::string name; // UTF-8
    ElementKind kind = ElementKind::Storage;
    std::uint64_t sizeBytes = 0;
    std::vector<std::uint32_t> children; // entry numbers of a storage's elements
};

class CompoundDirectory {
public:
    // Reads the tables and the directory of the open file `fd` of
    // `fileBytes` bytes and checks every entry the root reaches: its type,
    // its name and the length stored with it, its links, and for a stream its
    // size against the file and against the chain of sectors that holds it
    // (no sector used twice). STG_E_DOCFILECORRUPT for any damage;
    // STG_E_READFAULT (or the errno's code) when the medium fails.
    HRESULT Read(int fd, std::uint64_t fileBytes);

    static constexpr std::uint32_t c_rootEntry = 0;
    const DirectoryEntry& Entry(std::uint32_t number) const { return entries_[number]; }

    // The most links on a path from the root through the tree: the depth of
    // a reader that recurses through it.
    std::size_t Depth() const { return depth_; }

private:
    std::vector<DirectoryEntry> entries_; // by entry number; entries not reached stay empty
    std::size_t depth_ = 0;
};

} // namespace platform::storage::detail
