// Allocation tables may describe sectors past the end of the file, but only
// free ones: a table or its list damaged so that a sector past the end is in
// use, a list longer or shorter than the table, or a table counting more
// sectors than the file holds is refused as damaged, without taking memory
// for what the header claims.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GsfReading.h"
#include "HandMadeFile.h"
#include "testing/TempDir.h"

namespace platform::storage::testing {
namespace {

using beacon::testing::GetLe;
using beacon::testing::PutLe;

const std::vector<Element> c_elements = {
    {"1", ElementKind::Storage},
    {"1/Patient", ElementKind::Stream, 524},
    {"1/Logbook", ElementKind::Stream, 9000},
    {"Coding", ElementKind::Stream, 300},
};

constexpr std::uint32_t c_fatSectorsAt = 0x2C;
constexpr std::uint32_t c_firstListAt = 0x44;
constexpr std::uint32_t c_listsAt = 0x48;

void Put(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value) { PutLe(file.data() + at, value, 4); }
std::uint32_t Get(const std::vector<std::uint8_t>& file, std::size_t at) { return GetLe(file.data() + at, 4); }

// Where the link of sector `sector` lies, through the table sector listed
// in header slot `slot` (version 3).
std::size_t LinkAt(const std::vector<std::uint8_t>& file, std::size_t slot, std::uint32_t sector)
{
    return 512 + std::size_t{Get(file, 0x4C + 4 * slot)} * 512 + 4 * (sector % 128);
}

struct TableDamage {
    const char* description;
    FileShape shape;
    std::function<void(std::vector<std::uint8_t>&)> change;
};

void PrintTo(const TableDamage& d, std::ostream* os) { *os << d.description; }

FileShape Spare(std::size_t tableSectors, bool listSector = false)
{
    FileShape shape;
    shape.spareTableSectors = tableSectors;
    shape.spareListSector = listSector;
    return shape;
}

class AllocationTableDamageTest : public ::testing::TestWithParam<TableDamage> {};

TEST_P(AllocationTableDamageTest, TheFileIsRefusedAsDamaged)
{
    beacon::testing::TempDir dir;
    const std::string path = dir.File("damaged.kjf");
    std::vector<std::uint8_t> bytes = HandMadeFile(c_elements, GetParam().shape);
    {
        // Undamaged, the shape reads as libgsf reads it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        CompoundFileReader reader;
        ASSERT_EQ(reader.Open(path, Sharing::Exclusive), S_OK);
        ASSERT_EQ(OurReading(reader), GsfReading(path));
    }
    GetParam().change(bytes);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    CompoundFileReader reader;
    EXPECT_EQ(reader.Open(path, Sharing::Exclusive), STG_E_DOCFILECORRUPT);
    EXPECT_FALSE(reader.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Damages, AllocationTableDamageTest,
    ::testing::Values(
        TableDamage{"a link past the end of the file", Spare(1), [](auto& f) { Put(f, LinkAt(f, 1, 200), 3); }},
        TableDamage{"a chain ending past the end of the file", Spare(1), [](auto& f) { Put(f, LinkAt(f, 1, 200), 0xFFFFFFFE); }},
        TableDamage{"a table sector past the end of the file", Spare(1), [](auto& f) { Put(f, LinkAt(f, 1, 201), 0xFFFFFFFD); }},
        TableDamage{"a table counting every sector of the file", Spare(0),
                    [](auto& f) { Put(f, c_fatSectorsAt, static_cast<std::uint32_t>((f.size() - 512) / 512)); }},
        TableDamage{"a table counting 4 billion sectors", Spare(0), [](auto& f) { Put(f, c_fatSectorsAt, 0xFFFFFFF0); }},
        TableDamage{"a table sector listed twice", Spare(1), [](auto& f) { Put(f, 0x4C + 4, Get(f, 0x4C)); }},
        TableDamage{"a table sector listed past the end of the file", Spare(1), [](auto& f) { Put(f, 0x4C + 4, 100000); }},
        TableDamage{"fewer list sectors than the table needs", Spare(110), [](auto& f) { Put(f, c_listsAt, 0); }},
        TableDamage{"two list sectors more than the table needs", Spare(110), [](auto& f) { Put(f, c_listsAt, 3); }},
        TableDamage{"a list sector more after one not full", Spare(110), [](auto& f) { Put(f, c_listsAt, 2); }},
        TableDamage{"a list sector that is a table sector", Spare(110), [](auto& f) { Put(f, c_firstListAt, Get(f, 0x4C)); }},
        TableDamage{"a list sector past the end of the file", Spare(110), [](auto& f) { Put(f, c_firstListAt, 100000); }},
        TableDamage{"list sectors in a loop", Spare(235, true),
                    [](auto& f) { Put(f, 512 + std::size_t{Get(f, c_firstListAt)} * 512 + 508, Get(f, c_firstListAt)); }}),
    [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

} // namespace
} // namespace platform::storage::testing
