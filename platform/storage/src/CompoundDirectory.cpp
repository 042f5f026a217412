#include "CompoundDirectory.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

#include "platform/storage/StorageErrors.h"
#include "platform/sys/Utf.h"

namespace platform::storage::detail {

namespace {

// Values of the allocation tables and of the directory's links.
constexpr std::uint32_t c_endOfChain = 0xFFFFFFFE;
constexpr std::uint32_t c_noEntry = 0xFFFFFFFF;

constexpr std::size_t c_headerBytes = 512;
constexpr std::size_t c_entryBytes = 128;
constexpr std::size_t c_headerFatSlots = 109;
constexpr std::size_t c_maxNameBytes = 64;

// Entry types; every other value is damage.
constexpr std::uint8_t c_typeStorage = 1;
constexpr std::uint8_t c_typeStream = 2;
constexpr std::uint8_t c_typeRoot = 5;

// Where the fields lie in the header and in a directory entry.
constexpr std::size_t c_sectorShiftAt = 0x1E;
constexpr std::size_t c_miniShiftAt = 0x20;
constexpr std::size_t c_fatSectorsAt = 0x2C;
constexpr std::size_t c_firstDirectoryAt = 0x30;
constexpr std::size_t c_miniCutoffAt = 0x38;
constexpr std::size_t c_firstMiniFatAt = 0x3C;
constexpr std::size_t c_miniFatSectorsAt = 0x40;
constexpr std::size_t c_firstDifatAt = 0x44;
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

// One chain-linked area of sectors: the file's sectors through the
// allocation table, or the small sectors of the mini stream through its own.
struct SectorArea {
    std::vector<std::uint32_t> table;
    std::uint32_t count = 0; // sectors that lie whole inside the area
    std::vector<bool> used;  // sectors some chain already holds
};

// What the walk needs of the file.
struct FileLayout {
    int fd = -1;
    std::uint64_t fileBytes = 0;
    unsigned sectorShift = 9;
    unsigned miniShift = 6;
    std::uint64_t firstSectorAt = c_headerBytes;
    std::uint32_t miniCutoff = 4096;
    bool sizesAre64 = false; // only files of large sectors keep a stream size's upper half
    SectorArea sectors;
    bool miniLoaded = false;
    SectorArea mini;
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

// The bytes of `sectors` in their order, each run of neighbours in one read.
HRESULT ReadSectors(const FileLayout& f, const std::vector<std::uint32_t>& sectors, std::vector<std::uint8_t>& out)
{
    const std::size_t sectorBytes = std::size_t{1} << f.sectorShift;
    out.resize(sectors.size() * sectorBytes);
    for (std::size_t i = 0; i < sectors.size();) {
        std::size_t run = 1;
        while (i + run < sectors.size() && sectors[i + run] == sectors[i] + run) ++run;
        const std::uint64_t at = f.firstSectorAt + (static_cast<std::uint64_t>(sectors[i]) << f.sectorShift);
        if (const HRESULT hr = ReadAt(f.fd, at, out.data() + i * sectorBytes, run * sectorBytes); FAILED(hr)) return hr;
        i += run;
    }
    return S_OK;
}

// Takes sector `s` of `area` for one chain: a sector outside the area, or
// one that a chain holds already (a loop, or two chains crossing), is damage.
HRESULT Claim(SectorArea& area, std::uint32_t s)
{
    if (s >= area.count || area.used[s]) return STG_E_DOCFILECORRUPT;
    area.used[s] = true;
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

// The table of 32-bit links held by `sectors`.
HRESULT ReadTable(const FileLayout& f, const std::vector<std::uint32_t>& sectors, std::vector<std::uint32_t>& table)
{
    std::vector<std::uint8_t> bytes;
    if (const HRESULT hr = ReadSectors(f, sectors, bytes); FAILED(hr)) return hr;
    table.resize(bytes.size() / 4);
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = Le32(bytes.data() + 4 * i);
    return S_OK;
}

std::uint64_t SectorsFor(std::uint64_t bytes, unsigned shift) { return (bytes + (std::uint64_t{1} << shift) - 1) >> shift; }

// Reads the header's layout and the allocation table with the sectors that
// list it.
HRESULT ReadLayout(FileLayout& f, std::vector<std::uint32_t>& directoryChain)
{
    std::uint8_t header[c_headerBytes];
    if (const HRESULT hr = ReadAt(f.fd, 0, header, sizeof header); FAILED(hr)) return hr;
    f.sectorShift = Le16(header + c_sectorShiftAt);
    f.miniShift = Le16(header + c_miniShiftAt);
    // A sector holds whole directory entries; a small sector is no larger.
    if (f.sectorShift < 7 || f.sectorShift > 16 || f.miniShift < 2 || f.miniShift > f.sectorShift) return STG_E_DOCFILECORRUPT;
    const std::uint64_t sectorBytes = std::uint64_t{1} << f.sectorShift;
    f.firstSectorAt = std::max<std::uint64_t>(c_headerBytes, sectorBytes);
    f.sizesAre64 = f.sectorShift > 9;
    f.miniCutoff = Le32(header + c_miniCutoffAt);
    const std::uint64_t whole = f.fileBytes < f.firstSectorAt ? 0 : (f.fileBytes - f.firstSectorAt) >> f.sectorShift;
    f.sectors.count = static_cast<std::uint32_t>(std::min<std::uint64_t>(whole, c_endOfChain - 4));
    f.sectors.used.assign(f.sectors.count, false);

    const std::uint32_t fatSectors = Le32(header + c_fatSectorsAt);
    if (fatSectors > f.sectors.count) return STG_E_DOCFILECORRUPT;
    std::vector<std::uint32_t> fatChain;
    for (std::size_t i = 0; i < c_headerFatSlots && fatChain.size() < fatSectors; ++i)
        fatChain.push_back(Le32(header + c_headerFatAt + 4 * i));
    // The rest of the list runs through sectors of its own, each ending with
    // the number of the next.
    const std::size_t perSector = static_cast<std::size_t>(sectorBytes / 4);
    std::vector<std::uint32_t> difat{Le32(header + c_firstDifatAt)};
    std::vector<std::uint8_t> bytes;
    while (fatChain.size() < fatSectors) {
        if (const HRESULT hr = Claim(f.sectors, difat[0]); FAILED(hr)) return hr;
        if (const HRESULT hr = ReadSectors(f, difat, bytes); FAILED(hr)) return hr;
        for (std::size_t i = 0; i + 1 < perSector && fatChain.size() < fatSectors; ++i) fatChain.push_back(Le32(bytes.data() + 4 * i));
        difat[0] = Le32(bytes.data() + 4 * (perSector - 1));
    }
    for (std::uint32_t s : fatChain) {
        if (const HRESULT hr = Claim(f.sectors, s); FAILED(hr)) return hr;
    }
    if (const HRESULT hr = ReadTable(f, fatChain, f.sectors.table); FAILED(hr)) return hr;

    if (const HRESULT hr = FollowChain(f.sectors, Le32(header + c_firstDirectoryAt), directoryChain); FAILED(hr)) return hr;
    if (directoryChain.empty()) return STG_E_DOCFILECORRUPT;

    // The small sectors' table (none where the header counts none, whatever
    // its start says); the mini stream itself is looked at when the first
    // small stream needs it.
    if (Le32(header + c_miniFatSectorsAt) == 0) return S_OK;
    std::vector<std::uint32_t> miniFatChain;
    if (const HRESULT hr = FollowChain(f.sectors, Le32(header + c_firstMiniFatAt), miniFatChain); FAILED(hr)) return hr;
    return ReadTable(f, miniFatChain, f.mini.table);
}

std::uint64_t EntrySize(const FileLayout& f, const std::uint8_t* entry)
{
    const std::uint64_t low = Le32(entry + c_sizeAt);
    return f.sizesAre64 ? low | static_cast<std::uint64_t>(Le32(entry + c_sizeAt + 4)) << 32 : low;
}

// The mini stream: the root's own chain, cut into small sectors.
HRESULT LoadMini(FileLayout& f, const std::uint8_t* rootEntry)
{
    if (f.miniLoaded) return S_OK;
    f.miniLoaded = true;
    const std::uint64_t bytes = EntrySize(f, rootEntry);
    std::vector<std::uint32_t> chain;
    if (const HRESULT hr = FollowChain(f.sectors, Le32(rootEntry + c_startAt), chain); FAILED(hr)) return hr;
    if (chain.size() != SectorsFor(bytes, f.sectorShift)) return STG_E_DOCFILECORRUPT;
    f.mini.count = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes >> f.miniShift, c_endOfChain - 4));
    f.mini.used.assign(f.mini.count, false);
    return S_OK;
}

// A stream's size against the file and against the sectors its chain holds.
HRESULT CheckStream(FileLayout& f, const std::uint8_t* entry, const std::uint8_t* rootEntry, std::uint64_t& bytes)
{
    bytes = EntrySize(f, entry);
    if (bytes > f.fileBytes) return STG_E_DOCFILECORRUPT;
    if (bytes == 0) return S_OK;
    const bool small = bytes < f.miniCutoff;
    if (small) {
        if (const HRESULT hr = LoadMini(f, rootEntry); FAILED(hr)) return hr;
    }
    std::vector<std::uint32_t> chain;
    if (const HRESULT hr = FollowChain(small ? f.mini : f.sectors, Le32(entry + c_startAt), chain); FAILED(hr)) return hr;
    return chain.size() == SectorsFor(bytes, small ? f.miniShift : f.sectorShift) ? S_OK : STG_E_DOCFILECORRUPT;
}

// The name as stored: UTF-16 ending in a zero unit that the stored length
// counts, no zero before it, and text that converts.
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
    return platform::sys::Utf8ToUtf16(name) == text ? S_OK : STG_E_DOCFILECORRUPT;
}

} // namespace

HRESULT CompoundDirectory::Read(int fd, std::uint64_t fileBytes)
{
    entries_.clear();
    depth_ = 0;
    FileLayout f;
    f.fd = fd;
    f.fileBytes = fileBytes;
    std::vector<std::uint32_t> directoryChain;
    if (const HRESULT hr = ReadLayout(f, directoryChain); FAILED(hr)) return hr;
    std::vector<std::uint8_t> directory;
    if (const HRESULT hr = ReadSectors(f, directoryChain, directory); FAILED(hr)) return hr;
    const std::size_t count = directory.size() / c_entryBytes;
    std::vector<DirectoryEntry> entries(count);
    std::vector<bool> reached(count, false);
    auto at = [&](std::uint32_t number) { return directory.data() + number * c_entryBytes; };

    // The root heads the tree alone; its elements hang below it.
    const std::uint8_t* root = at(c_rootEntry);
    if (root[c_typeAt] != c_typeRoot || Le32(root + c_leftAt) != c_noEntry || Le32(root + c_rightAt) != c_noEntry) return STG_E_DOCFILECORRUPT;
    if (const HRESULT hr = EntryName(root, entries[c_rootEntry].name); FAILED(hr)) return hr;
    reached[c_rootEntry] = true;

    // Each storage's elements form a tree of left and right links under its
    // child link; every entry is reached once, from one storage.
    struct Visit {
        std::uint32_t number;
        std::uint32_t storage;
        std::size_t depth; // links from the root
    };
    std::size_t depth = 1;
    std::vector<Visit> pending{{Le32(root + c_childAt), c_rootEntry, 2}};
    while (!pending.empty()) {
        const Visit visit = pending.back();
        pending.pop_back();
        if (visit.number == c_noEntry) continue;
        depth = std::max(depth, visit.depth);
        if (visit.number >= count || reached[visit.number]) return STG_E_DOCFILECORRUPT;
        reached[visit.number] = true;
        const std::uint8_t* raw = at(visit.number);
        DirectoryEntry& entry = entries[visit.number];
        if (const HRESULT hr = EntryName(raw, entry.name); FAILED(hr)) return hr;
        const std::uint32_t child = Le32(raw + c_childAt);
        if (raw[c_typeAt] == c_typeStorage && EntrySize(f, raw) == 0) {
            // A storage holds no bytes of its own; a size means a stream's
            // entry whose type was changed.
            entry.kind = ElementKind::Storage;
            pending.push_back({child, visit.number, visit.depth + 1});
        } else if (raw[c_typeAt] == c_typeStream && child == c_noEntry) {
            entry.kind = ElementKind::Stream;
            if (const HRESULT hr = CheckStream(f, raw, root, entry.sizeBytes); FAILED(hr)) return hr;
        } else {
            return STG_E_DOCFILECORRUPT;
        }
        entries[visit.storage].children.push_back(visit.number);
        pending.push_back({Le32(raw + c_leftAt), visit.storage, visit.depth + 1});
        pending.push_back({Le32(raw + c_rightAt), visit.storage, visit.depth + 1});
    }

    // An entry in use that the tree does not reach was cut off from it.
    for (std::size_t number = 0; number < count; ++number) {
        if (!reached[number] && at(static_cast<std::uint32_t>(number))[c_typeAt] != 0) return STG_E_DOCFILECORRUPT;
    }

    // Two elements of one storage never share a name.
    std::vector<std::string_view> names;
    for (const DirectoryEntry& entry : entries) {
        names.assign(entry.children.size(), {});
        for (std::size_t i = 0; i < names.size(); ++i) names[i] = entries[entry.children[i]].name;
        std::sort(names.begin(), names.end());
        if (std::adjacent_find(names.begin(), names.end()) != names.end()) return STG_E_DOCFILECORRUPT;
    }
    entries_ = std::move(entries);
    depth_ = depth;
    return S_OK;
}

} // namespace platform::storage::detail
