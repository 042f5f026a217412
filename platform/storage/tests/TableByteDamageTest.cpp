// One byte of the header's table fields, of the allocation table or of a
// sector listing it changed, in files whose tables describe sectors past the
// end of the file: the file is refused as damaged, or read exactly as libgsf
// reads it, never as a different file.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GsfReading.h"
#include "HandMadeFile.h"
#include "testing/CompoundFileDamage.h"
#include "testing/TempDir.h"

namespace platform::storage::testing {
namespace {

using beacon::testing::GetLe;

const std::vector<Element> c_elements = {
    {"Coding", ElementKind::Stream, 300},    {"1", ElementKind::Storage},
    {"1/Patient", ElementKind::Stream, 524}, {"1/Logbook", ElementKind::Stream, 9000},
    {"1/Note", ElementKind::Stream, 0},      {"2", ElementKind::Storage},
    {"2/Nested", ElementKind::Storage},      {"2/Nested/Last", ElementKind::Stream, 5000},
};

struct TableShape {
    const char* description;
    FileShape shape;
};

void PrintTo(const TableShape& s, std::ostream* os) { *os << s.description; }

FileShape Shape(std::size_t spare, bool freeListed, bool spareList)
{
    FileShape shape;
    shape.spareTableSectors = spare;
    shape.freeListedTableSector = freeListed;
    shape.spareListSector = spareList;
    return shape;
}

// The bytes to damage: the header's table fields and first slots, every
// fourth byte of the first table sector's links, and the first links and
// the last (the next sector's number) of the first list sector.
std::vector<std::size_t> Offsets(const std::vector<std::uint8_t>& file)
{
    std::vector<std::size_t> offsets;
    for (std::size_t at = 0x2C; at < 0x4C + 12; ++at) offsets.push_back(at);
    const std::size_t table = 512 + std::size_t{GetLe(file.data() + 0x4C, 4)} * 512;
    for (std::size_t at = table; at < table + 512; at += 4) offsets.insert(offsets.end(), {at, at + 3});
    if (GetLe(file.data() + 0x48, 4) > 0) {
        const std::size_t list = 512 + std::size_t{GetLe(file.data() + 0x44, 4)} * 512;
        for (const std::size_t at : {list, list + 1, list + 3, list + 508, list + 509, list + 511}) offsets.push_back(at);
    }
    return offsets;
}

class TableByteDamageTest : public ::testing::TestWithParam<TableShape> {};

TEST_P(TableByteDamageTest, IsRefusedOrReadAsLibgsfReadsIt)
{
    const std::vector<std::uint8_t> original = HandMadeFile(c_elements, GetParam().shape);
    beacon::testing::TempDir dir;
    const std::string path = dir.File("damaged.kjf");
    int refused = 0, read = 0;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(original.data()), static_cast<std::streamsize>(original.size()));
    // Each byte is changed in place and put back, so the file is written
    // once; closed after each change, as a file held open for writing is in use.
    auto put = [&](std::size_t at, unsigned value) {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(at));
        file.put(static_cast<char>(value));
    };
    for (const std::size_t at : Offsets(original)) {
        const unsigned was = original[at];
        for (const unsigned value : {0x00U, 0x01U, 0x7FU, 0xFFU, was ^ 0x01U, was ^ 0x80U}) {
            if (value == was) continue;
            put(at, value);
            SCOPED_TRACE("byte " + std::to_string(at) + " = " + std::to_string(value));
            ++(ReadAsLibgsfUnlessRefused(path) ? read : refused);
        }
        put(at, was);
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(read, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TableByteDamageTest,
    ::testing::Values(TableShape{"a whole free table sector past the end", Shape(1, false, false)},
                      TableShape{"a small file listing its table beyond the header", Shape(110, false, false)},
                      TableShape{"a table sector listed as free", Shape(0, true, false)},
                      TableShape{"a list sector listing nothing", Shape(0, false, true)}),
    [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

} // namespace
} // namespace platform::storage::testing
