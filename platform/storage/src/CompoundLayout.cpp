/*
 * Completes a compound file once its streams' whole sectors have been placed. MakePlan first
 * settles how many sectors each remaining part takes; the builders then fill the directory, the
 * tables and the header in memory from that one Plan, which is what makes their sector numbers
 * agree. WriteContainer writes the parts in file order behind the streams, with the header last.
 * Entry numbers, starts and sizes in the nodes are taken as final.
 */
#include "CompoundLayout.h"

#include <algorithm>
#include <cstring>

#include "CompoundFormat.h"
#include "DirectoryTree.h"

namespace platform::storage::detail {

namespace {

constexpr std::uint32_t c_linksPerSector = c_sectorBytes / 4;
constexpr std::uint32_t c_entriesPerSector = c_sectorBytes / 128;
constexpr std::uint32_t c_headerFatSlots = 109;
// A sector of the list of table sectors ends with the number of the next.
constexpr std::uint32_t c_difatSlots = c_linksPerSector - 1;

constexpr std::uint8_t c_red = 0;
constexpr std::uint8_t c_black = 1;

// Rounds up, so 4097 bytes need 9 sectors of 512, and 0 bytes need none.
std::uint32_t Units(std::uint64_t bytes, std::uint64_t unit) { return static_cast<std::uint32_t>((bytes + unit - 1) / unit); }

void Put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Links `count` sectors from `first` in a row, the last ending the chain.
void Chain(std::vector<std::uint32_t>& table, std::uint32_t first, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i) table[first + i] = i + 1 == count ? c_endOfChain : first + i + 1;
}

// Where each part of the file lies, in sectors.
struct Plan {
    std::uint32_t data = 0;     // streams, from sector 0
    std::uint32_t mini = 0;     // the mini stream's last sector
    std::uint32_t directory = 0;
    std::uint32_t miniFat = 0;
    std::uint32_t fat = 0;
    std::uint32_t difat = 0;
    // Each part starts where the one before it ends, so these sums are the file's order. A part
    // with no sectors has the same start as its successor, so its count must be tested before its
    // start is used as a link.
    std::uint32_t MiniAt() const { return data; }
    std::uint32_t DirectoryAt() const { return MiniAt() + mini; }
    std::uint32_t MiniFatAt() const { return DirectoryAt() + directory; }
    std::uint32_t FatAt() const { return MiniFatAt() + miniFat; }
    std::uint32_t DifatAt() const { return FatAt() + fat; }
    std::uint32_t Total() const { return DifatAt() + difat; }
};

Plan MakePlan(std::uint32_t dataSectors, const MiniStream& miniStream, std::size_t entries)
{
    Plan plan;
    plan.data = dataSectors;
    // The tail is shorter than a sector, so one sector always holds it.
    plan.mini = miniStream.tail.empty() ? 0 : 1;
    const std::uint64_t miniBytes = miniStream.sizeBytes;
    plan.directory = Units(entries, c_entriesPerSector);
    // The inner division rounds down, so sizeBytes must cover whole small sectors. 8256 bytes are
    // 129 small sectors and need two table sectors of 128 links.
    plan.miniFat = Units(miniBytes / c_miniSectorBytes, c_linksPerSector);
    // The table covers its own sectors and those listing it: grow both
    // until they cover everything.
    for (;;) {
        // Total includes the counts of the previous pass, so they only rise until they repeat.
        // With 14000 other sectors the first pass gives 110 table sectors and 1 listing sector;
        // the second has 14111 to cover and gives 111 and 1; the third finds 14112, gets the same
        // counts and returns.
        const std::uint32_t fat = Units(plan.Total(), c_linksPerSector);
        const std::uint32_t difat = fat <= c_headerFatSlots ? 0 : Units(fat - c_headerFatSlots, c_difatSlots);
        if (fat == plan.fat && difat == plan.difat) return plan;
        plan.fat = fat;
        plan.difat = difat;
    }
}

// The sectors of the mini stream in its order.
std::vector<std::uint32_t> MiniChain(const Plan& plan, const MiniStream& miniStream)
{
    std::vector<std::uint32_t> chain = miniStream.sectors;
    if (plan.mini) chain.push_back(plan.MiniAt());
    return chain;
}

std::vector<std::uint32_t> Fat(const Plan& plan, const std::vector<std::unique_ptr<WriterNode>>& nodes, const MiniStream& miniStream)
{
    // Entries that no chain or mark below claims stay free, such as those past the last sector.
    std::vector<std::uint32_t> fat(std::size_t{plan.fat} * c_linksPerSector, c_free);
    for (const auto& node : nodes) {
        if (node->inSectors) Chain(fat, node->start, Units(node->sizeBytes, c_sectorBytes));
    }
    const std::vector<std::uint32_t> mini = MiniChain(plan, miniStream);
    // The mini stream's sectors lie scattered among the big streams', so Chain cannot link them.
    // With sectors 3 and 9 and the tail at 20, entry 3 holds 9, entry 9 holds 20 and entry 20 ends
    // the chain.
    for (std::size_t i = 0; i < mini.size(); ++i) fat[mini[i]] = i + 1 == mini.size() ? c_endOfChain : mini[i + 1];
    Chain(fat, plan.DirectoryAt(), plan.directory);
    Chain(fat, plan.MiniFatAt(), plan.miniFat);
    // The table's own sectors and those listing it form no chain here, but must not read as free.
    std::fill_n(fat.begin() + plan.FatAt(), plan.fat, c_fatMark);
    std::fill_n(fat.begin() + plan.DifatAt(), plan.difat, c_difatMark);
    return fat;
}

std::vector<std::uint32_t> MiniFat(const Plan& plan, const std::vector<std::unique_ptr<WriterNode>>& nodes)
{
    std::vector<std::uint32_t> miniFat(std::size_t{plan.miniFat} * c_linksPerSector, c_free);
    for (const auto& node : nodes) {
        // For these streams start counts small sectors within the mini stream, not sectors of the
        // file. A stream of 100 bytes at 5 takes 5 and 6.
        if (!node->isStorage && !node->inSectors && node->sizeBytes > 0)
            Chain(miniFat, node->start, Units(node->sizeBytes, c_miniSectorBytes));
    }
    return miniFat;
}

void PutEntry(std::uint8_t* at, const WriterNode& node, const EntryLinks& links, std::uint32_t start, std::uint32_t size)
{
    // The name field is 64 bytes with its terminating zero, so a name may have at most 31 units; a
    // longer one would run into the fields behind it.
    const std::u16string name = node.parent ? node.name : u"Root Entry";
    for (std::size_t i = 0; i < name.size(); ++i) Put16(at + 2 * i, name[i]);
    // The length is in bytes and counts the terminating zero, which the zeroed buffer supplies:
    // the root's 10 characters give 22.
    Put16(at + 64, static_cast<std::uint16_t>(2 * (name.size() + 1)));
    at[66] = !node.parent ? c_typeRoot : node.isStorage ? c_typeStorage : c_typeStream;
    at[67] = links.red ? c_red : c_black;
    Put32(at + 68, links.left);
    Put32(at + 72, links.right);
    Put32(at + 76, links.child);
    Put32(at + 116, start);
    Put32(at + 120, size);
}

std::vector<std::uint8_t> Directory(const Plan& plan, const std::vector<std::unique_ptr<WriterNode>>& nodes, const MiniStream& miniStream)
{
    std::vector<std::uint8_t> bytes(std::size_t{plan.directory} * c_sectorBytes, 0);
    const std::vector<EntryLinks> links = DirectoryLinks(nodes);
    for (const auto& node : nodes) {
        std::uint32_t start = 0;
        std::uint32_t size = 0;
        if (!node->parent) {
            // The root's entry is where the mini stream's first sector and size are recorded.
            const std::vector<std::uint32_t> mini = MiniChain(plan, miniStream);
            start = mini.empty() ? c_endOfChain : mini.front();
            size = static_cast<std::uint32_t>(miniStream.sizeBytes);
        } else if (!node->isStorage) {
            start = node->sizeBytes ? node->start : c_endOfChain;
            size = static_cast<std::uint32_t>(node->sizeBytes);
        }
        // The entry number picks both the slot and the links, so the numbers must run from 0 to
        // nodes.size() - 1 without gaps; the loop below overwrites the links of every later slot.
        PutEntry(bytes.data() + std::size_t{node->entry} * 128, *node, links[node->entry], start, size);
    }
    // Unused entries link nowhere.
    for (std::size_t e = nodes.size(); e < std::size_t{plan.directory} * c_entriesPerSector; ++e) {
        const EntryLinks none;
        Put32(bytes.data() + e * 128 + 68, none.left);
        Put32(bytes.data() + e * 128 + 72, none.right);
        Put32(bytes.data() + e * 128 + 76, none.child);
    }
    return bytes;
}

// The numbers of the table's sectors past the header's slots, in sectors
// chained by their last link.
std::vector<std::uint32_t> Difat(const Plan& plan)
{
    std::vector<std::uint32_t> difat(std::size_t{plan.difat} * c_linksPerSector, c_free);
    for (std::uint32_t i = c_headerFatSlots; i < plan.fat; ++i) {
        const std::uint32_t k = i - c_headerFatSlots;
        // The last slot of each listing sector is kept for the link to the next. Table sector 236
        // has k = 127 and so lands at index 128, the first slot of the second listing sector.
        difat[std::size_t{k / c_difatSlots} * c_linksPerSector + k % c_difatSlots] = plan.FatAt() + i;
    }
    for (std::uint32_t s = 0; s < plan.difat; ++s)
        difat[std::size_t{s} * c_linksPerSector + c_difatSlots] = s + 1 == plan.difat ? c_endOfChain : plan.DifatAt() + s + 1;
    return difat;
}

std::vector<std::uint8_t> Header(const Plan& plan)
{
    std::vector<std::uint8_t> header(c_headerBytes, 0);
    static const std::uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(header.data(), signature, sizeof signature);
    Put16(&header[0x18], 0x003E); // minor version
    Put16(&header[0x1A], 0x0003); // major version
    Put16(&header[0x1C], 0xFFFE); // little-endian
    Put16(&header[0x1E], 9);      // 512-byte sectors
    Put16(&header[0x20], 6);      // 64-byte small sectors
    Put32(&header[0x2C], plan.fat);
    Put32(&header[0x30], plan.DirectoryAt());
    Put32(&header[0x38], static_cast<std::uint32_t>(c_miniCutoff));
    // Without small streams MiniFatAt is the allocation table's first sector, so the header must
    // say end of chain instead.
    Put32(&header[0x3C], plan.miniFat ? plan.MiniFatAt() : c_endOfChain);
    Put32(&header[0x40], plan.miniFat);
    Put32(&header[0x44], plan.difat ? plan.DifatAt() : c_endOfChain);
    Put32(&header[0x48], plan.difat);
    // The header lists the first 109 table sectors; Difat takes over from there.
    for (std::uint32_t i = 0; i < c_headerFatSlots; ++i) Put32(&header[0x4C + 4 * i], i < plan.fat ? plan.FatAt() + i : c_free);
    return header;
}

bool WriteLinks(FdSink& sink, std::uint32_t sector, const std::vector<std::uint32_t>& links)
{
    std::vector<std::uint8_t> bytes(links.size() * 4);
    for (std::size_t i = 0; i < links.size(); ++i) Put32(bytes.data() + 4 * i, links[i]);
    return sink.Write(SectorOffset(sector), bytes.data(), bytes.size());
}

} // namespace

bool WriteContainer(FdSink& sink, const std::vector<std::unique_ptr<WriterNode>>& nodes, std::uint32_t dataSectors,
                    const MiniStream& miniStream)
{
    const Plan plan = MakePlan(dataSectors, miniStream, nodes.size());
    const std::vector<std::uint8_t> directory = Directory(plan, nodes, miniStream);
    const std::size_t tailBytes = miniStream.tail.size();
    // The tail's sector is filled up with zeros: 200 bytes are followed by 312. The first write
    // that fails stops the sequence, so the header is written only after every other part has
    // succeeded.
    return sink.Write(SectorOffset(plan.MiniAt()), miniStream.tail.data(), tailBytes) &&
           sink.WriteZeros(SectorOffset(plan.MiniAt()) + tailBytes, std::size_t{plan.mini} * c_sectorBytes - tailBytes) &&
           sink.Write(SectorOffset(plan.DirectoryAt()), directory.data(), directory.size()) &&
           WriteLinks(sink, plan.MiniFatAt(), MiniFat(plan, nodes)) && WriteLinks(sink, plan.FatAt(), Fat(plan, nodes, miniStream)) &&
           WriteLinks(sink, plan.DifatAt(), Difat(plan)) && sink.Write(0, Header(plan).data(), c_headerBytes) && sink.Flush();
}

} // namespace platform::storage::detail
