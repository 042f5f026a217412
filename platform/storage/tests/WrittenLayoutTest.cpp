// Files of many shapes written by this layer read back exactly, element by
// element and byte by byte, by libgsf as an independent reader and by our
// own reader; and every storage's directory tree is a red-black tree in the
// order the format gives names.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include "GsfReading.h"
#include "platform/sys/Utf.h"
#include "testing/TempDir.h"

namespace platform::storage::testing {
namespace {

struct Tree {
    const char* description;
    std::vector<Element> elements;
};

void PrintTo(const Tree& t, std::ostream* os) { *os << t.description; }

std::vector<Element> DeepStorages(int depth)
{
    std::vector<Element> elements;
    std::string path;
    for (int level = 0; level < depth; ++level) {
        path += (path.empty() ? "" : "/") + std::string("Level") + std::to_string(level);
        elements.push_back({path, ElementKind::Storage});
        elements.push_back({path + "/Data", ElementKind::Stream, static_cast<std::uint64_t>(level * 37)});
    }
    return elements;
}

// Names of every length from 1 to 31 and mixed case, in no order, so the
// trees must sort them; sizes on both sides of the cutoff.
std::vector<Element> ManySiblings(int count)
{
    std::vector<Element> elements{{"Box", ElementKind::Storage}};
    for (int i = 0; i < count; ++i) {
        std::string name = std::to_string((i * 7919) % 100000) + std::string(static_cast<std::size_t>(i % 25), i % 2 ? 'a' : 'B');
        elements.push_back({(i % 3 ? "" : "Box/") + name, ElementKind::Stream, static_cast<std::uint64_t>((i * 131) % 6000)});
    }
    elements.push_back({"Müller", ElementKind::Stream, 70});
    elements.push_back({"Box/ÄÖÜ straße", ElementKind::Storage});
    elements.push_back({"Box/ÄÖÜ straße/x", ElementKind::Stream, 1});
    return elements;
}

// Sizes at and around the small sectors, the mini-stream cutoff and the
// sectors, in the root and in a storage.
std::vector<Element> StreamSizes()
{
    std::vector<Element> elements{{"Below", ElementKind::Storage}};
    for (std::uint64_t size : {0, 1, 63, 64, 65, 511, 512, 513, 4095, 4096, 4097, 300000}) {
        elements.push_back({"Size " + std::to_string(size), ElementKind::Stream, size});
        elements.push_back({"Below/Size " + std::to_string(size), ElementKind::Stream, size});
    }
    return elements;
}

// More allocation-table sectors than the header lists: 109 list 13,952
// sectors (about 7 MB); past 236 a second sector of the list is needed.
std::vector<Element> TableListedBeyondTheHeader()
{
    return {{"Small", ElementKind::Stream, 100},
            {"Big", ElementKind::Stream, 8 * 1024 * 1024},
            {"1", ElementKind::Storage},
            {"1/Bigger", ElementKind::Stream, 9 * 1024 * 1024},
            {"1/Tail", ElementKind::Stream, 3000}};
}

// Names of the longest length a name may have, 31 UTF-16 units, in ASCII,
// beyond it, in CJK and ending in a character of two units.
std::vector<Element> NamesAtTheLimit()
{
    return {{std::string(31, 'n'), ElementKind::Stream, 10},
            {std::string(30, 'N') + "\u00DF", ElementKind::Stream, 5000},
            {"\u00C4" + std::string(30, 'x'), ElementKind::Storage},
            {"\u00C4" + std::string(30, 'x') + "/" + std::string(29, 'y') + "\U0001F600", ElementKind::Stream, 70},
            {std::string(29, 'z') + "\U0001F600", ElementKind::Stream, 0},
            {"\u6570\u636E" + std::string(29, 'c'), ElementKind::Stream, 64}};
}

const Tree c_trees[] = {
    {"empty root", {}},
    {"empty storages", {{"A", ElementKind::Storage}, {"A/B", ElementKind::Storage}, {"C", ElementKind::Storage}}},
    {"deep storages", DeepStorages(60)},
    {"many siblings", ManySiblings(1500)},
    {"stream sizes", StreamSizes()},
    {"table listed beyond the header", TableListedBeyondTheHeader()},
    {"names at the length limit", NamesAtTheLimit()},
};

// What every reader must find: each element with its kind and size, and
// each stream's bytes.
Reading Expected(const std::vector<Element>& elements)
{
    Reading expected;
    for (const Element& e : elements) {
        if (e.kind == ElementKind::Storage) {
            expected.listed[e.path] = "d 0";
        } else {
            expected.listed[e.path] = "f " + std::to_string(e.sizeBytes);
            const auto bytes = PatternBytes(e.path, e.sizeBytes);
            expected.bytes[e.path] = std::string(bytes.begin(), bytes.end());
        }
    }
    return expected;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& f, std::size_t at)
{
    return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | static_cast<std::uint32_t>(f[at + 3]) << 24;
}

struct RawEntry {
    std::u16string name;
    std::uint8_t type = 0;
    bool black = false;
    std::uint32_t left = 0, right = 0, child = 0;
};

// The directory entries, found through the header and the allocation table.
std::vector<RawEntry> RawDirectory(const std::vector<std::uint8_t>& f)
{
    const auto sectorAt = [](std::uint32_t s) { return 512 + std::size_t{s} * 512; };
    std::vector<std::uint32_t> fatSectors;
    const std::uint32_t fatCount = Le32(f, 0x2C);
    for (std::size_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i) fatSectors.push_back(Le32(f, 0x4C + 4 * i));
    for (std::uint32_t d = Le32(f, 0x44); fatSectors.size() < fatCount; d = Le32(f, sectorAt(d) + 127 * 4)) {
        for (std::size_t i = 0; i < 127 && fatSectors.size() < fatCount; ++i) fatSectors.push_back(Le32(f, sectorAt(d) + 4 * i));
    }
    const auto next = [&](std::uint32_t s) { return Le32(f, sectorAt(fatSectors[s / 128]) + 4 * (s % 128)); };
    std::vector<RawEntry> entries;
    for (std::uint32_t s = Le32(f, 0x30); s != 0xFFFFFFFE; s = next(s)) {
        for (std::size_t k = 0; k < 4; ++k) {
            const std::size_t at = sectorAt(s) + 128 * k;
            RawEntry e;
            const std::size_t units = f[at + 64] / 2;
            for (std::size_t u = 0; u + 1 < units; ++u) e.name.push_back(static_cast<char16_t>(f[at + 2 * u] | f[at + 2 * u + 1] << 8));
            e.type = f[at + 66];
            e.black = f[at + 67] == 1;
            e.left = Le32(f, at + 68);
            e.right = Le32(f, at + 72);
            e.child = Le32(f, at + 76);
            entries.push_back(e);
        }
    }
    return entries;
}

// The format's order of names: the shorter first, then by upper-cased units.
int Compare(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = u_toupper(a[i]), y = u_toupper(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// Checks the tree below `node` and gives its black height; the names in
// order go to `inOrder`.
int CheckRedBlack(const std::vector<RawEntry>& entries, std::uint32_t node, bool parentRed, std::vector<std::u16string>& inOrder)
{
    if (node == 0xFFFFFFFF) return 1;
    EXPECT_LT(node, entries.size());
    if (node >= entries.size()) return 0;
    const RawEntry& e = entries[node];
    EXPECT_FALSE(parentRed && !e.black) << "a red node under a red node";
    const int left = CheckRedBlack(entries, e.left, !e.black, inOrder);
    inOrder.push_back(e.name);
    const int right = CheckRedBlack(entries, e.right, !e.black, inOrder);
    EXPECT_EQ(left, right) << "paths with different numbers of black nodes";
    return left + (e.black ? 1 : 0);
}

class WrittenLayoutTest : public ::testing::TestWithParam<Tree> {};

TEST_P(WrittenLayoutTest, LibgsfAndOurReaderFindTheExactTreeAndBytes)
{
    beacon::testing::TempDir dir;
    const std::string path = dir.File("shape.cfb");
    ASSERT_EQ(WriteElements(path, GetParam().elements), S_OK);
    const Reading expected = Expected(GetParam().elements);

    EXPECT_EQ(GsfReading(path), expected);
    CompoundFileReader reader;
    ASSERT_EQ(reader.Open(path, Sharing::Exclusive), S_OK);
    EXPECT_EQ(OurReading(reader), expected);
}

TEST_P(WrittenLayoutTest, EveryStorageHoldsARedBlackTreeInNameOrder)
{
    beacon::testing::TempDir dir;
    const std::string path = dir.File("shape.cfb");
    ASSERT_EQ(WriteElements(path, GetParam().elements), S_OK);
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(file.size() % 512, 0u);
    const std::vector<RawEntry> entries = RawDirectory(file);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].type, 5);
    std::size_t reached = 0;
    for (const RawEntry& storage : entries) {
        if (storage.type != 1 && storage.type != 5) continue;
        std::vector<std::u16string> inOrder;
        if (storage.child != 0xFFFFFFFF) {
            EXPECT_TRUE(entries[storage.child].black) << "the top of a tree is black";
        }
        CheckRedBlack(entries, storage.child, false, inOrder);
        for (std::size_t i = 1; i < inOrder.size(); ++i) EXPECT_LT(Compare(inOrder[i - 1], inOrder[i]), 0);
        reached += inOrder.size();
    }
    EXPECT_EQ(reached, GetParam().elements.size());
}

INSTANTIATE_TEST_SUITE_P(Shapes, WrittenLayoutTest, ::testing::ValuesIn(c_trees),
                         [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

} // namespace
} // namespace platform::storage::testing
