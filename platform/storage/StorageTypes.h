#pragma once
// What a compound file's reader and writer say about its elements.
#include <cstdint>
#include <string>

namespace platform::storage {

// Whether an element of a storage holds further elements or bytes.
enum class ElementKind { Storage, Stream };

// One element as its storage lists it. Storages have size 0.
struct ElementStat {
    std::string name; // UTF-8, as stored (not case-folded)
    ElementKind kind = ElementKind::Stream;
    std::uint64_t sizeBytes = 0;
};

// How an open file is shared with other openers, in this or another process.
//  Exclusive: nobody else may open the file while it is open.
//  DenyWrite: other deny-write readers may open it too; an exclusive opener
//             or a writer replacing the file may not.
enum class Sharing { Exclusive, DenyWrite };

// The outcome of reading one fixed-size entry from a stream.
//  Whole: the entry was read in full.
//  End: the stream had ended before the entry; nothing was read.
//  Cut: the stream ended inside the entry; only part of it was read.
enum class EntryRead { Whole, End, Cut };

} // namespace platform::storage
