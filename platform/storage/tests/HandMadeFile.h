#pragma once
// Compound files laid out byte by byte in the shapes other writers give
// them: either sector size, tables listed beyond the header, free entries
// and sectors, any shape of tree, storages with a size and a start, a chain
// one sector longer than its stream, a mini stream or a file that stops
// after the last byte it holds, a root of any name, tables describing
// sectors past the end of the file, all free.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "CompoundFileFixture.h"
#include "testing/CompoundFileDamage.h"

namespace platform::storage::testing {

// How the elements hang in each storage's tree of left and right links.
enum class TreeShape { RightChain, LeftChain, Balanced };

struct FileShape {
    unsigned sectorShift = 9; // 9: version 3, 12: version 4
    TreeShape tree = TreeShape::Balanced;
    bool freeEntries = false;         // an unused directory entry after each element
    bool freeSectors = false;         // a free sector after each big stream
    bool longerChains = false;        // every stream's chain one sector longer than its size needs
    bool storageSizes = false;        // storages carry a size and a start
    bool cutLastSector = false;       // the file stops after the last byte of its last stream
    bool cutMiniStream = false;       // the mini stream stops after the last byte of its last stream
    bool rootWithoutName = false;     // the root's stored name length is 0
    bool rootNameUnended = false;     // the root's name fills its field without a zero
    std::uint32_t streamSizeHigh = 0; // the upper half of every stream's size field (version 4)
    std::size_t spareTableSectors = 0; // sectors of the allocation table beyond what the file needs, all free
    bool freeListedTableSector = false; // the table counts one sector more, listed as free and not stored
    bool spareListSector = false;       // one sector more listing the table than it needs, listing nothing
    bool spareMiniTableSector = false;  // a sector of the small sectors' table beyond what they need, all free
    bool miniTableUncounted = false;    // the header counts no sector of the small sectors' table, yet gives its start
};

inline std::vector<std::uint8_t> HandMadeFile(const std::vector<Element>& elements, const FileShape& shape)
{
    constexpr std::uint32_t end = 0xFFFFFFFE, none = 0xFFFFFFFF, fatMark = 0xFFFFFFFD, difatMark = 0xFFFFFFFC;
    const std::size_t sector = std::size_t{1} << shape.sectorShift;
    const std::size_t perTable = sector / 4;
    const std::size_t cutoff = 4096;
    const std::size_t extra = shape.longerChains ? 1 : 0;

    // Directory entries: the root, then each element, perhaps a free one after it.
    struct Entry {
        std::string name;
        std::uint8_t type = 0;
        std::uint64_t size = 0;
        std::uint32_t start = end;
        std::uint32_t left = none, right = none, child = none;
        std::vector<std::uint32_t> children;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Entry> entries(1);
    entries[0].type = 5;
    std::map<std::string, std::uint32_t> byPath{{"", 0}};
    for (const Element& e : elements) {
        const auto slash = e.path.rfind('/');
        const std::string parent = slash == std::string::npos ? "" : e.path.substr(0, slash);
        Entry entry;
        entry.name = slash == std::string::npos ? e.path : e.path.substr(slash + 1);
        entry.type = e.kind == ElementKind::Storage ? 1 : 2;
        entry.size = e.sizeBytes;
        if (e.kind == ElementKind::Stream) entry.bytes = PatternBytes(e.path, e.sizeBytes);
        const auto number = static_cast<std::uint32_t>(entries.size());
        entries[byPath.at(parent)].children.push_back(number);
        byPath[e.path] = number;
        entries.push_back(entry);
        if (shape.freeEntries) entries.emplace_back();
    }
    // Each storage's tree.
    for (Entry& storage : entries) {
        const std::vector<std::uint32_t>& c = storage.children;
        if (c.empty()) continue;
        if (shape.tree == TreeShape::RightChain) {
            for (std::size_t i = 0; i + 1 < c.size(); ++i) entries[c[i]].right = c[i + 1];
            storage.child = c.front();
        } else if (shape.tree == TreeShape::LeftChain) {
            for (std::size_t i = 0; i + 1 < c.size(); ++i) entries[c[i]].left = c[i + 1];
            storage.child = c.front();
        } else {
            struct Halves {
                std::vector<Entry>& all;
                const std::vector<std::uint32_t>& c;
                std::uint32_t operator()(std::size_t from, std::size_t to) const
                {
                    if (from >= to) return none;
                    const std::size_t mid = (from + to) / 2;
                    all[c[mid]].left = (*this)(from, mid);
                    all[c[mid]].right = (*this)(mid + 1, to);
                    return c[mid];
                }
            };
            storage.child = Halves{entries, c}(0, c.size());
        }
    }

    // Sectors after the tables, numbered from 0 for now: the directory, the
    // small sectors' table, the mini stream, then the big streams.
    std::vector<std::uint32_t> fat; // links of these sectors
    auto chainOf = [&](std::size_t count) {
        const auto first = static_cast<std::uint32_t>(fat.size());
        for (std::size_t i = 0; i < count; ++i) fat.push_back(i + 1 < count ? first + static_cast<std::uint32_t>(i) + 1 : end);
        return count ? first : end;
    };
    const std::size_t directorySectors = (entries.size() * 128 + sector - 1) / sector;
    const std::uint32_t directoryStart = chainOf(directorySectors);

    std::vector<std::uint32_t> miniFat;
    std::vector<std::uint8_t> mini;
    std::size_t miniBytes = 0;
    for (Entry& e : entries) {
        if (e.type != 2 || e.size >= cutoff || e.size == 0) continue;
        const std::size_t count = (e.size + 63) / 64 + extra;
        e.start = static_cast<std::uint32_t>(miniFat.size());
        for (std::size_t i = 0; i < count; ++i)
            miniFat.push_back(i + 1 < count ? e.start + static_cast<std::uint32_t>(i) + 1 : end);
        mini.resize(miniFat.size() * 64);
        std::copy(e.bytes.begin(), e.bytes.end(), mini.begin() + 64 * e.start);
        miniBytes = shape.cutMiniStream ? 64 * e.start + e.size : mini.size();
    }
    const std::size_t miniFatSectors = (miniFat.size() + perTable - 1) / perTable + (shape.spareMiniTableSector ? 1 : 0);
    const std::uint32_t miniFatStart = chainOf(miniFatSectors);
    entries[0].size = miniBytes;
    entries[0].start = chainOf((miniBytes + sector - 1) / sector);
    const std::uint32_t miniStart = entries[0].start;

    std::vector<std::pair<std::uint32_t, const Entry*>> big;
    for (Entry& e : entries) {
        if (e.type != 2 || e.size < cutoff) continue;
        e.start = chainOf((e.size + sector - 1) / sector + extra);
        big.emplace_back(e.start, &e);
        if (shape.freeSectors) fat.push_back(none);
    }

    // The tables come first: as many sectors as list every sector, the
    // ones beyond the header's 109 through sectors of their own.
    std::size_t fatSectors = 1, difatSectors = 0;
    auto listsFor = [&](std::size_t tableSectors) { return tableSectors > 109 ? (tableSectors - 109 + perTable - 2) / (perTable - 1) : 0; };
    for (;;) {
        difatSectors = listsFor(fatSectors);
        if (fatSectors * perTable >= fat.size() + fatSectors + difatSectors) break;
        ++fatSectors;
    }
    fatSectors += shape.spareTableSectors;
    // The sectors the header counts, a free one listed last perhaps.
    const std::size_t countedSectors = fatSectors + (shape.freeListedTableSector ? 1 : 0);
    difatSectors = listsFor(countedSectors) + (shape.spareListSector ? 1 : 0);
    const auto base = static_cast<std::uint32_t>(fatSectors + difatSectors);
    auto moved = [&](std::uint32_t s) { return s >= 0xFFFFFFFA ? s : s + base; };
    std::vector<std::uint32_t> table(fatSectors * perTable, none);
    for (std::size_t s = 0; s < fatSectors; ++s) table[s] = fatMark;
    for (std::size_t s = 0; s < difatSectors; ++s) table[fatSectors + s] = difatMark;
    for (std::size_t s = 0; s < fat.size(); ++s) table[base + s] = moved(fat[s]);
    for (Entry& e : entries) {
        if (e.type == 5 || e.type == 2) e.start = moved(e.start);
        if (e.type == 2 && e.size < cutoff && e.size > 0) e.start -= base; // small sectors keep their numbers
        if (e.type == 2 && e.size == 0) e.start = 0; // what several writers leave
        if (e.type == 1 && shape.storageSizes) {
            e.size = 1234;
            e.start = base;
        }
    }

    std::vector<std::uint8_t> file(std::max(sector, std::size_t{512}) + (base + fat.size()) * sector, 0);
    auto put = [&](std::size_t at, std::uint64_t value, std::size_t bytes) {
        beacon::testing::PutLe(file.data() + at, static_cast<std::uint32_t>(value), std::min<std::size_t>(bytes, 4));
        if (bytes == 8) beacon::testing::PutLe(file.data() + at + 4, static_cast<std::uint32_t>(value >> 32), 4);
    };
    auto sectorAt = [&](std::uint32_t s) { return std::max(sector, std::size_t{512}) + std::size_t{s} * sector; };
    const unsigned char signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(std::begin(signature), std::end(signature), file.begin());
    put(0x18, 0x3E, 2);
    put(0x1A, shape.sectorShift == 9 ? 3 : 4, 2);
    put(0x1C, 0xFFFE, 2);
    put(0x1E, shape.sectorShift, 2);
    put(0x20, 6, 2);
    put(0x2C, countedSectors, 4);
    put(0x30, moved(directoryStart), 4);
    put(0x38, cutoff, 4);
    put(0x3C, miniFatSectors ? moved(miniFatStart) : end, 4);
    put(0x40, shape.miniTableUncounted ? 0 : miniFatSectors, 4);
    put(0x44, difatSectors ? static_cast<std::uint32_t>(fatSectors) : end, 4);
    put(0x48, difatSectors, 4);
    for (std::size_t i = 0; i < 109; ++i) put(0x4C + 4 * i, i < fatSectors ? i : none, 4);
    for (std::size_t d = 0; d < difatSectors; ++d) {
        const std::size_t at = sectorAt(static_cast<std::uint32_t>(fatSectors + d));
        for (std::size_t i = 0; i + 1 < perTable; ++i) {
            const std::size_t listed = 109 + d * (perTable - 1) + i;
            put(at + 4 * i, listed < fatSectors ? listed : none, 4);
        }
        put(at + sector - 4, d + 1 < difatSectors ? fatSectors + d + 1 : end, 4);
    }
    for (std::size_t s = 0; s < table.size(); ++s) put(sectorAt(0) + 4 * s, table[s], 4);
    for (std::size_t s = 0; s < miniFatSectors * perTable; ++s)
        put(sectorAt(moved(miniFatStart)) + 4 * s, s < miniFat.size() ? miniFat[s] : none, 4); // its sectors neighbour
    std::copy(mini.begin(), mini.begin() + static_cast<std::ptrdiff_t>(std::min(mini.size(), miniBytes)), file.begin() + sectorAt(miniStart + base));
    for (const auto& [start, e] : big) std::copy(e->bytes.begin(), e->bytes.end(), file.begin() + sectorAt(start + base));

    for (std::size_t n = 0; n < entries.size(); ++n) {
        const Entry& e = entries[n];
        const std::size_t at = sectorAt(moved(directoryStart)) + 128 * n;
        if (e.type == 0) {
            put(at + 68, none, 4);
            put(at + 72, none, 4);
            put(at + 76, none, 4);
            continue;
        }
        std::string name = n == 0 ? "Root Entry" : e.name;
        std::size_t nameBytes = 2 * (name.size() + 1);
        if (n == 0 && shape.rootWithoutName) name.clear(), nameBytes = 0;
        if (n == 0 && shape.rootNameUnended) name = std::string(32, 'R'), nameBytes = 64;
        for (std::size_t i = 0; i < name.size(); ++i) file[at + 2 * i] = static_cast<std::uint8_t>(name[i]);
        put(at + 64, nameBytes, 2);
        file[at + 66] = e.type;
        file[at + 67] = 1; // black
        put(at + 68, e.left, 4);
        put(at + 72, e.right, 4);
        put(at + 76, e.child, 4);
        put(at + 116, e.start, 4);
        put(at + 120, e.size | (e.type == 2 ? std::uint64_t{shape.streamSizeHigh} << 32 : 0), 8);
    }
    if (shape.cutLastSector && !big.empty()) {
        const Entry& last = *big.back().second;
        const std::size_t lastAt = sectorAt(big.back().first + base) + last.size;
        if (!shape.longerChains && !shape.freeSectors) file.resize(lastAt);
    }
    return file;
}

} // namespace platform::storage::testing
