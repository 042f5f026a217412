#pragma once
// The directory and allocation tables of a compound file as the file's
// bytes hold them, read and checked whole when the file is opened; the
// reader finds its elements and their bytes through them alone.
//
// Damage is refused rather than read as a shorter or otherwise different
// good file: an entry of unknown type, a damaged name, a link outside the
// directory, an entry cut off from the tree, a chain that loops, crosses
// another or is shorter than its stream, and sectors marked in use that
// nothing holds (what is left of a stream whose size or type was damaged).
// Shapes that other writers make and that lose no byte are read: a last
// sector cut after the last byte it holds, a chain one sector longer than
// its size needs, storages with a size or start, a root of any name, tables
// that describe sectors past the end of the file as free (whole table
// sectors, or table sectors listed as free) and one spare sector listing
// the table. A table link outside the file, used or not, is damage.
//
// Memory is bounded by what the file holds: the tables' stored sectors once,
// the entries in use, never a copy per sector of a sparse file's holes nor
// the links of table sectors listed as free.
#include <cstdint>
#include <string>
#include <vector>

#include "LinkTable.h"
#include "platform/com/HResult.h"
#include "platform/storage/StorageTypes.h"

namespace platform::storage::detail {

// One element the directory's tree reaches.
struct DirectoryEntry {
    std::string name; // UTF-8
    ElementKind kind = ElementKind::Storage;
    std::uint32_t sizeBytes = 0;         // the stored size is 32 bits, whatever the sector size
    std::uint32_t start = 0;             // a stream's first sector
    std::vector<std::uint32_t> children; // a storage's elements, as indexes of Entry, in the tree's order
};

// Where a stream's bytes lie in the file: a run of neighbouring bytes.
struct ByteRun {
    std::uint64_t streamAt = 0; // offset in the stream
    std::uint64_t fileAt = 0;   // offset in the file
    std::uint64_t bytes = 0;
};

class CompoundDirectory {
public:
    // Reads the tables and the directory of the open file `fd` of
    // `fileBytes` bytes and checks them. STG_E_DOCFILECORRUPT for any damage;
    // STG_E_READFAULT (or the errno's code) when the medium fails.
    HRESULT Read(int fd, std::uint64_t fileBytes);

    // Entries are numbered in the order the walk reached them; the root is 0.
    static constexpr std::uint32_t c_rootEntry = 0;
    const DirectoryEntry& Entry(std::uint32_t index) const { return entries_[index]; }

    // The runs of the file holding stream entry `index`, merged where the
    // sectors neighbour.
    std::vector<ByteRun> StreamRuns(std::uint32_t index) const;

private:
    std::uint64_t SectorAt(std::uint32_t sector) const { return firstSectorAt_ + (std::uint64_t{sector} << sectorShift_); }

    std::vector<DirectoryEntry> entries_;
    LinkTable fat_;                         // the allocation table
    LinkTable miniFat_;                     // the small sectors' table
    std::vector<std::uint32_t> miniStream_; // the sectors holding the small sectors
    unsigned sectorShift_ = 9;
    unsigned miniShift_ = 6;
    std::uint64_t firstSectorAt_ = 512;
    std::uint32_t miniCutoff_ = 4096;
};

} // namespace platform::storage::detail
