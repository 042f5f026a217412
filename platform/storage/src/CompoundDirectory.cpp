#include "CompoundDirectory.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unistd.h>

#include "CompoundFormat.h"
#include "ElementNames.h"
#include "LinkTable.h"
#include "SectorMarks.h"
#include "platform/storage/StorageErrors.h"
#include "platform/sys/DataRuns.h"
#include "platform/sys/Utf.h"

namespace platform::storage::detail {

namespace {

// Sector numbers from here on are the tables' marks, never sectors.
constexpr std::uint32_t c_mostSectors = 0xFFFFFFFA;

constexpr std::size_t c_headerBytes = 512;
constexpr std::size_t c_entryBytes = 128;
constexpr std::size_t c_headerFatSlots = 109;
constexpr std::size_t c_maxNameBytes = 64;
// Neighbouring sectors are read together, up to this many bytes at a time.
constexpr std::size_t c_chunkBytes = std::size_t{1} << 20;
// The sectors listing the table are read ahead by this many bytes at most.
constexpr std::size_t c_listChunkBytes = std::size_t{1} << 16;

// Where the fields lie in the header and in a directory entry.
constexpr std::size_t c_sectorShiftAt = 0x1E;
constexpr std::size_t c_miniShiftAt = 0x20;
constexpr std::size_t c_fatSectorsAt = 0x2C;
constexpr std::size_t c_firstDirectoryAt = 0x30;
constexpr std::size_t c_miniCutoffAt = 0x38;
constexpr std::size_t c_firstMiniFatAt = 0x3C;
constexpr std::size_t c_miniFatSectorsAt = 0x40;
constexpr std::size_t c_firstDifatAt = 0x44;
constexpr std::size_t c_difatSectorsAt = 0x48;
constexpr std::size_t c_headerFatAt = 0x4C;
constexpr std::size_t c_nameBytesAt = 64;
constexpr std::size_t c_typeAt = 66;
constexpr std::size_t c_leftAt = 68;
constexpr std::size_t c_rightAt = 72;
constexpr std::size_t c_childAt = 76;
constexpr std::size_t c_startAt = 116;
constexpr std::size_t c_sizeAt = 120;

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::uint32_t Le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t UnitsFor(std::uint64_t bytes, unsigned shift) { return (bytes + (std::uint64_t{1} << shift) - 1) >> shift; }

// One chain-linked area of sectors: the file's sectors through the
// allocation table, or the small sectors of the mini stream through its own.
struct SectorArea {
    LinkTable table;
    std::uint32_t count = 0; // sectors that lie in the area, the last perhaps cut short
    SectorMarks used;        // sectors some chain, table or directory holds
    unsigned shift = 9;
};

// What the walk needs of the file.
struct Walk {
    int fd = -1;
    std::uint64_t fileBytes = 0;
    std::uint64_t firstSectorAt = c_headerBytes;
    std::uint32_t miniCutoff = 4096;
    SectorArea sectors;
    SectorArea mini;
    std::uint64_t miniBytes = 0;
    std::vector<std::uint32_t> miniStream;
    std::uint64_t SectorAt(std::uint32_t s) const { return firstSectorAt + (std::uint64_t{s} << sectors.shift); }
};

HRESULT ReadAt(int fd, std::uint64_t offset, std::uint8_t* out, std::size_t count)
{
    while (count > 0) {
        const ssize_t got = ::pread(fd, out, count, static_cast<off_t>(offset));
        if (got < 0) {
            if (errno == EINTR) continue;
            return StgErrorFromErrno(errno, IoDirection::Read);
        }
        if (got == 0) return STG_E_DOCFILECORRUPT;
        out += got;
        offset += static_cast<std::uint64_t>(got);
        count -= static_cast<std::size_t>(got);
    }
    return S_OK;
}

// Hands every sector of `chain` in its order to `each(bytes)`, reading runs
// of neighbours together through one bounded buffer.
template <typename Each>
HRESULT ForEachSector(const Walk& w, const std::vector<std::uint32_t>& chain, Each each)
{
    const std::size_t sectorBytes = std::size_t{1} << w.sectors.shift;
    const std::size_t most = std::max<std::size_t>(1, c_chunkBytes / sectorBytes);
    std::vector<std::uint8_t> buffer;
    for (std::size_t i = 0; i < chain.size();) {
        std::size_t run = 1;
        while (run < most && i + run < chain.size() && chain[i + run] == chain[i] + run) ++run;
        buffer.resize(run * sectorBytes);
        if (const HRESULT hr = ReadAt(w.fd, w.SectorAt(chain[i]), buffer.data(), buffer.size()); FAILED(hr)) return hr;
        for (std::size_t k = 0; k < run; ++k) {
            if (const HRESULT hr = each(buffer.data() + k * sectorBytes); FAILED(hr)) return hr;
        }
        i += run;
    }
    return S_OK;
}

// A stored sector of a table: its place among the table's sectors and the
// file's sector holding it. The places between are free sectors of links.
struct TableSector {
    std::uint32_t place = 0;
    std::uint32_t sector = 0;
};

// The table of 32-bit links of `places` sectors, the `stored` ones held in
// the file's sectors and the others free (other writers list the table so),
// kept without their links. Only the links of the area's `keep` sectors
// count: a table may describe sectors past the area's end, but only as free
// ones.
HRESULT ReadTable(const Walk& w, const std::vector<TableSector>& stored, std::uint64_t places, std::uint32_t keep, LinkTable& table)
{
    const std::size_t perSector = (std::size_t{1} << w.sectors.shift) / 4;
    table.Reset(w.sectors.shift - 2, std::min<std::uint64_t>(places * perSector, keep));
    std::vector<std::uint32_t> run;
    for (std::size_t i = 0; i < stored.size();) {
        run.clear();
        std::size_t end = i;
        for (; end < stored.size() && stored[end].place == stored[i].place + (end - i); ++end) run.push_back(stored[end].sector);
        std::uint32_t place = stored[i].place;
        const HRESULT hr = ForEachSector(w, run, [&](const std::uint8_t* bytes) {
            // A sector of zeros (a hole of a sparse file, most often) links
            // every sector it describes to sector 0, which one link at most
            // may name: refused before its links take memory.
            if (platform::sys::IsAllZero(reinterpret_cast<const char*>(bytes), 4 * perSector)) return STG_E_DOCFILECORRUPT;
            std::uint32_t* links = table.AddSector(place);
            std::uint64_t index = std::uint64_t{place++} * perSector;
            for (std::size_t k = 0; k < perSector; ++k, ++index) {
                const std::uint32_t link = Le32(bytes + 4 * k);
                if (index < keep) {
                    // Whether or not a chain uses it, a link outside the area is damage.
                    if (link >= keep && link < c_difatMark) return STG_E_DOCFILECORRUPT;
                    links[k] = link;
                } else if (link != c_free) {
                    return STG_E_DOCFILECORRUPT;
                }
            }
            return S_OK;
        });
        if (FAILED(hr)) return hr;
        i = end;
    }
    return S_OK;
}

// Takes sector `s` of `area`: a sector outside the area, or one that
// something holds already (a loop, or two chains crossing), is damage.
HRESULT Claim(SectorArea& area, std::uint32_t s)
{
    if (s >= area.count || area.used.IsSet(s)) return STG_E_DOCFILECORRUPT;
    area.used.Set(s);
    return S_OK;
}

// The chain of `area` from `start` to its end. Each step claims a sector, so
// a damaged table can neither loop nor run outside the area.
HRESULT FollowChain(SectorArea& area, std::uint32_t start, std::vector<std::uint32_t>& chain)
{
    chain.clear();
    for (std::uint32_t s = start; s != c_endOfChain; s = area.table[s]) {
        if (const HRESULT hr = Claim(area, s); FAILED(hr)) return hr;
        if (s >= area.table.size()) return STG_E_DOCFILECORRUPT;
        chain.push_back(s);
    }
    return S_OK;
}

// The chain holding `bytes` of `area`, which `areaBytes` end: at least the
// sectors the bytes fill and at most one more (writers leave one), and every
// byte there, though the area's last sector may stop after the bytes it holds.
HRESULT FollowStream(SectorArea& area, std::uint32_t start, std::uint64_t bytes, std::uint64_t areaAt, std::uint64_t areaBytes,
                     std::vector<std::uint32_t>& chain)
{
    if (const HRESULT hr = FollowChain(area, start, chain); FAILED(hr)) return hr;
    const std::uint64_t needed = UnitsFor(bytes, area.shift);
    if (chain.size() < needed || chain.size() > needed + 1) return STG_E_DOCFILECORRUPT;
    if (needed == 0) return S_OK;
    const std::uint64_t unit = std::uint64_t{1} << area.shift;
    for (std::size_t i = 0; i < needed; ++i) {
        const std::uint64_t holds = i + 1 == needed ? bytes - i * unit : unit;
        if (areaAt + (std::uint64_t{chain[i]} << area.shift) + holds > areaBytes) return STG_E_DOCFILECORRUPT;
    }
    chain.resize(needed);
    return S_OK;
}

// The header's layout and the allocation table with the sectors listing it.
HRESULT ReadFat(Walk& w, const std::uint8_t* header)
{
    w.sectors.shift = Le16(header + c_sectorShiftAt);
    w.mini.shift = Le16(header + c_miniShiftAt);
    // A sector holds whole directory entries; a small sector is no larger.
    if (w.sectors.shift < 7 || w.sectors.shift > 16 || w.mini.shift < 2 || w.mini.shift > w.sectors.shift) return STG_E_DOCFILECORRUPT;
    const std::uint64_t sectorBytes = std::uint64_t{1} << w.sectors.shift;
    w.firstSectorAt = std::max<std::uint64_t>(c_headerBytes, sectorBytes);
    w.miniCutoff = Le32(header + c_miniCutoffAt);
    const std::uint64_t inFile = w.fileBytes <= w.firstSectorAt ? 0 : UnitsFor(w.fileBytes - w.firstSectorAt, w.sectors.shift);
    w.sectors.count = static_cast<std::uint32_t>(std::min<std::uint64_t>(inFile, c_mostSectors));
    w.sectors.used.Reset(w.sectors.count);

    // The table's own sectors lie in the file, so a table listing as many
    // sectors as the file holds is damage; within that it may describe
    // sectors past the file's end, free ones (ReadTable).
    const std::size_t perSector = static_cast<std::size_t>(sectorBytes / 4);
    const std::uint32_t fatSectors = Le32(header + c_fatSectorsAt);
    if (fatSectors >= w.sectors.count) return STG_E_DOCFILECORRUPT;
    // The sectors listing the table past the header's slots: as many as it
    // needs, or one more holding nothing after full ones.
    const std::size_t perList = perSector - 1;
    const std::uint64_t pastHeader = fatSectors > c_headerFatSlots ? fatSectors - c_headerFatSlots : 0;
    const std::uint64_t needed = (pastHeader + perList - 1) / perList;
    const std::uint32_t lists = Le32(header + c_difatSectorsAt);
    if (lists != needed && (lists != needed + 1 || pastHeader % perList != 0)) return STG_E_DOCFILECORRUPT;
    std::vector<TableSector> stored;
    std::uint32_t places = 0;
    const auto list = [&](std::uint32_t s) -> HRESULT {
        if (s != c_free) {
            if (const HRESULT hr = Claim(w.sectors, s); FAILED(hr)) return hr;
            stored.push_back({places, s});
        }
        ++places;
        return S_OK;
    };
    for (std::size_t i = 0; i < c_headerFatSlots && places < fatSectors; ++i)
        if (const HRESULT hr = list(Le32(header + c_headerFatAt + 4 * i)); FAILED(hr)) return hr;
    // Each list sector ends with the number of the next. They mostly lie
    // side by side: the ones still to come are read ahead together, within
    // the file and a bounded buffer.
    const std::uint64_t most = std::max<std::uint64_t>(1, c_listChunkBytes / sectorBytes);
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(most * sectorBytes));
    std::uint64_t bufferFirst = 0, bufferSectors = 0;
    std::uint32_t next = Le32(header + c_firstDifatAt);
    for (std::uint32_t l = 0; l < lists; ++l) {
        if (const HRESULT hr = Claim(w.sectors, next); FAILED(hr)) return hr;
        if (next < bufferFirst || next >= bufferFirst + bufferSectors) {
            const std::uint64_t at = w.SectorAt(next);
            const std::uint64_t whole = at < w.fileBytes ? (w.fileBytes - at) >> w.sectors.shift : 0;
            bufferFirst = next;
            bufferSectors = std::max<std::uint64_t>(1, std::min<std::uint64_t>({lists - l, most, whole}));
            if (const HRESULT hr = ReadAt(w.fd, at, buffer.get(), static_cast<std::size_t>(bufferSectors * sectorBytes)); FAILED(hr))
                return hr;
        }
        const std::uint8_t* bytes = buffer.get() + static_cast<std::size_t>((next - bufferFirst) * sectorBytes);
        for (std::size_t i = 0; i < perList && places < fatSectors; ++i)
            if (const HRESULT hr = list(Le32(bytes + 4 * i)); FAILED(hr)) return hr;
        next = Le32(bytes + 4 * perList);
    }
    return ReadTable(w, stored, places, w.sectors.count, w.sectors.table);
}

// The entries in use (of a type other than 0) by their numbers, in order:
// the holes of a sparse directory cost nothing.
struct RawDirectory {
    std::vector<std::uint32_t> numbers;
    std::vector<std::uint8_t> bytes;
    std::uint64_t count = 0; // entries the directory's sectors hold
    const std::uint8_t* Find(std::uint32_t number, std::size_t& index) const
    {
        const auto it = std::lower_bound(numbers.begin(), numbers.end(), number);
        if (it == numbers.end() || *it != number) return nullptr;
        index = static_cast<std::size_t>(it - numbers.begin());
        return bytes.data() + index * c_entryBytes;
    }
};

HRESULT ReadDirectory(Walk& w, std::uint32_t first, RawDirectory& raw)
{
    std::vector<std::uint32_t> chain;
    if (const HRESULT hr = FollowChain(w.sectors, first, chain); FAILED(hr)) return hr;
    if (chain.empty()) return STG_E_DOCFILECORRUPT;
    const std::size_t perSector = (std::size_t{1} << w.sectors.shift) / c_entryBytes;
    raw.count = chain.size() * perSector;
    std::uint32_t number = 0;
    return ForEachSector(w, chain, [&](const std::uint8_t* bytes) {
        for (std::size_t i = 0; i < perSector; ++i, ++number) {
            const std::uint8_t* entry = bytes + i * c_entryBytes;
            if (entry[c_typeAt] == 0) continue;
            raw.numbers.push_back(number);
            raw.bytes.insert(raw.bytes.end(), entry, entry + c_entryBytes);
        }
        return S_OK;
    });
}

// The mini stream (the root's own bytes) and the table of its small sectors.
HRESULT ReadMini(Walk& w, const std::uint8_t* header, const std::uint8_t* root)
{
    w.miniBytes = Le32(root + c_sizeAt);
    if (w.miniBytes > 0) {
        if (const HRESULT hr = FollowStream(w.sectors, Le32(root + c_startAt), w.miniBytes, w.firstSectorAt, w.fileBytes, w.miniStream);
            FAILED(hr))
            return hr;
    }
    w.mini.count = static_cast<std::uint32_t>(UnitsFor(w.miniBytes, w.mini.shift));
    w.mini.used.Reset(w.mini.count);
    // Never more than the file holds. Where the header counts none, there is
    // none when nothing lies in the mini stream, whatever the start says;
    // small streams are read through the chain at the start, as other
    // readers read them (the count is a writer's hint they do not trust).
    const std::uint32_t miniFatSectors = Le32(header + c_miniFatSectorsAt);
    if (miniFatSectors == 0 && w.miniBytes == 0) return S_OK;
    if (miniFatSectors >= w.sectors.count) return STG_E_DOCFILECORRUPT;
    std::vector<std::uint32_t> chain;
    if (const HRESULT hr = FollowChain(w.sectors, Le32(header + c_firstMiniFatAt), chain); FAILED(hr)) return hr;
    // Like the allocation table, it may describe small sectors past the mini
    // stream's end, free ones; its sectors are claimed, so it is no larger
    // than the file.
    std::vector<TableSector> stored(chain.size());
    for (std::size_t i = 0; i < chain.size(); ++i) stored[i] = {static_cast<std::uint32_t>(i), chain[i]};
    return ReadTable(w, stored, chain.size(), w.mini.count, w.mini.table);
}

// A stream's chain against its size; its sectors are claimed for it.
HRESULT CheckStream(Walk& w, std::uint32_t bytes, std::uint32_t start)
{
    if (bytes > w.fileBytes) return STG_E_DOCFILECORRUPT;
    // An empty stream holds no sector, whatever its start says; a chain left
    // behind by a size damaged to 0 shows as sectors nothing holds.
    if (bytes == 0) return S_OK;
    std::vector<std::uint32_t> chain;
    if (bytes < w.miniCutoff) return FollowStream(w.mini, start, bytes, 0, w.miniBytes, chain);
    return FollowStream(w.sectors, start, bytes, w.firstSectorAt, w.fileBytes, chain);
}

// The name as stored: UTF-16 ending in a zero unit that the stored length
// counts, no zero before it, and text that converts to a name an element
// can be opened by.
HRESULT EntryName(const std::uint8_t* entry, std::string& name)
{
    const std::size_t bytes = Le16(entry + c_nameBytesAt);
    if (bytes < 4 || bytes > c_maxNameBytes || bytes % 2 != 0) return STG_E_DOCFILECORRUPT;
    std::u16string text;
    for (std::size_t at = 0; at + 2 < bytes; at += 2) {
        const char16_t unit = Le16(entry + at);
        if (unit == 0) return STG_E_DOCFILECORRUPT;
        text.push_back(unit);
    }
    if (Le16(entry + bytes - 2) != 0) return STG_E_DOCFILECORRUPT;
    name = platform::sys::Utf16ToUtf8(text);
    if (platform::sys::Utf8ToUtf16(name) != text || FAILED(CheckElementName(name))) return STG_E_DOCFILECORRUPT;
    return S_OK;
}

// Sectors an allocation table marks in use that nothing holds.
bool HasStraySectors(const SectorArea& area)
{
    return area.table.AnyStored([&area](std::uint64_t s, std::uint32_t link) {
        return link != c_free && (s >= area.count || !area.used.IsSet(static_cast<std::uint32_t>(s)));
    });
}

} // namespace

HRESULT CompoundDirectory::Read(int fd, std::uint64_t fileBytes)
{
    entries_.clear();
    Walk w;
    w.fd = fd;
    w.fileBytes = fileBytes;
    std::uint8_t header[c_headerBytes];
    if (const HRESULT hr = ReadAt(fd, 0, header, sizeof header); FAILED(hr)) return hr;
    if (const HRESULT hr = ReadFat(w, header); FAILED(hr)) return hr;
    RawDirectory raw;
    if (const HRESULT hr = ReadDirectory(w, Le32(header + c_firstDirectoryAt), raw); FAILED(hr)) return hr;
    std::vector<bool> reached(raw.numbers.size(), false);

    // The root heads the tree alone; its elements hang below it. Nothing
    // reads the root's name.
    std::size_t rootIndex = 0;
    const std::uint8_t* root = raw.Find(0, rootIndex);
    if (!root || root[c_typeAt] != c_typeRoot || Le32(root + c_leftAt) != c_noEntry || Le32(root + c_rightAt) != c_noEntry)
        return STG_E_DOCFILECORRUPT;
    reached[rootIndex] = true;
    if (const HRESULT hr = ReadMini(w, header, root); FAILED(hr)) return hr;

    std::vector<DirectoryEntry> entries(1);
    std::vector<std::uint32_t> childLinks{Le32(root + c_childAt)}; // by entry index, for storages
    // Each storage's elements form a tree of left and right links under its
    // child link, walked in order without recursion; every entry is reached
    // once, from one storage.
    std::vector<std::uint32_t> path;
    for (std::uint32_t storage = 0; storage < entries.size(); ++storage) {
        if (entries[storage].kind != ElementKind::Storage) continue;
        path.clear();
        auto descend = [&](std::uint32_t number) -> HRESULT {
            while (number != c_noEntry) {
                std::size_t index = 0;
                const std::uint8_t* at = number < raw.count ? raw.Find(number, index) : nullptr;
                if (!at || reached[index]) return STG_E_DOCFILECORRUPT;
                reached[index] = true;
                path.push_back(number);
                number = Le32(at + c_leftAt);
            }
            return S_OK;
        };
        if (const HRESULT hr = descend(childLinks[storage]); FAILED(hr)) return hr;
        while (!path.empty()) {
            std::size_t index = 0;
            const std::uint8_t* at = raw.Find(path.back(), index);
            path.pop_back();
            DirectoryEntry entry;
            if (const HRESULT hr = EntryName(at, entry.name); FAILED(hr)) return hr;
            const std::uint32_t child = Le32(at + c_childAt);
            entry.start = Le32(at + c_startAt);
            if (at[c_typeAt] == c_typeStorage) {
                // A storage holds no bytes: other writers leave a size and a
                // start in its entry, and only sectors left holding nothing
                // would tell a stream whose type was changed.
                entry.kind = ElementKind::Storage;
            } else if (at[c_typeAt] == c_typeStream && child == c_noEntry) {
                entry.kind = ElementKind::Stream;
                entry.sizeBytes = Le32(at + c_sizeAt);
                if (const HRESULT hr = CheckStream(w, entry.sizeBytes, entry.start); FAILED(hr)) return hr;
            } else {
                return STG_E_DOCFILECORRUPT;
            }
            entries[storage].children.push_back(static_cast<std::uint32_t>(entries.size()));
            entries.push_back(std::move(entry));
            childLinks.push_back(child);
            if (const HRESULT hr = descend(Le32(at + c_rightAt)); FAILED(hr)) return hr;
        }
    }

    // An entry in use that the tree does not reach was cut off from it, and
    // sectors in use that nothing holds were cut off from their stream.
    if (std::find(reached.begin(), reached.end(), false) != reached.end()) return STG_E_DOCFILECORRUPT;
    if (HasStraySectors(w.sectors) || HasStraySectors(w.mini)) return STG_E_DOCFILECORRUPT;

    // Two elements of one storage never share a name.
    std::vector<std::string_view> names;
    for (const DirectoryEntry& entry : entries) {
        names.assign(entry.children.size(), {});
        for (std::size_t i = 0; i < names.size(); ++i) names[i] = entries[entry.children[i]].name;
        std::sort(names.begin(), names.end());
        if (std::adjacent_find(names.begin(), names.end()) != names.end()) return STG_E_DOCFILECORRUPT;
    }
    entries_ = std::move(entries);
    fat_ = std::move(w.sectors.table);
    miniFat_ = std::move(w.mini.table);
    miniStream_ = std::move(w.miniStream);
    sectorShift_ = w.sectors.shift;
    miniShift_ = w.mini.shift;
    firstSectorAt_ = w.firstSectorAt;
    miniCutoff_ = w.miniCutoff;
    return S_OK;
}

std::vector<ByteRun> CompoundDirectory::StreamRuns(std::uint32_t index) const
{
    const DirectoryEntry& entry = entries_[index];
    const bool small = entry.sizeBytes < miniCutoff_;
    const LinkTable& table = small ? miniFat_ : fat_;
    const unsigned shift = small ? miniShift_ : sectorShift_;
    const std::uint64_t sectorMask = (std::uint64_t{1} << sectorShift_) - 1;
    std::vector<ByteRun> runs;
    std::uint64_t at = 0;
    // The chain was checked whole when the file was opened.
    for (std::uint32_t s = entry.start; at < entry.sizeBytes; s = table[s]) {
        const std::uint64_t bytes = std::min<std::uint64_t>(std::uint64_t{1} << shift, entry.sizeBytes - at);
        std::uint64_t fileAt = SectorAt(s);
        if (small) {
            const std::uint64_t inMini = std::uint64_t{s} << miniShift_;
            fileAt = SectorAt(miniStream_[inMini >> sectorShift_]) + (inMini & sectorMask);
        }
        if (!runs.empty() && runs.back().fileAt + runs.back().bytes == fileAt) {
            runs.back().bytes += bytes;
        } else {
            runs.push_back({at, fileAt, bytes});
        }
        at += bytes;
    }
    return runs;
}

} // namespace platform::storage::detail
