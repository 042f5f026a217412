#pragma once
// One element of a compound file being written: its place in the tree and,
// for a stream, where its bytes are.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace platform::storage::detail {

struct WriterNode {
    WriterNode* parent = nullptr;
    std::string path;    // below the root, "1/Logbook"; empty for the root
    std::u16string name; // as stored; empty for the root
    std::uint32_t entry = 0; // its number in the directory
    bool isStorage = false;
    bool closed = false;
    std::vector<WriterNode*> children;
    // The children's names case-folded, so that a new name is checked
    // against all of them at once rather than one by one.
    std::unordered_set<std::string> foldedChildNames;

    // A stream's bytes stay here while they are fewer than the mini-stream
    // cutoff; past it they go to sectors of their own, in a row from
    // `start`. A closed small stream lies in the mini stream from small
    // sector `start`.
    std::vector<std::uint8_t> pending;
    std::uint64_t sizeBytes = 0;
    bool inSectors = false;
    std::uint32_t start = 0;
};

} // namespace platform::storage::detail
