// Whole files of other writers, valid but laid out otherwise than this
// layer's writer lays them out, read exactly as libgsf reads them.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GsfReading.h"
#include "HandMadeFile.h"
#include "testing/TempDir.h"

namespace platform::storage::testing {
namespace {

// Storages nested and empty, streams big and small, empty, and on both sides
// of the mini-stream cutoff of 4096 bytes; the last big stream in the
// directory is the last in the file.
const std::vector<Element> c_elements = {
    {"Coding", ElementKind::Stream, 300},
    {"1", ElementKind::Storage},
    {"1/Patient", ElementKind::Stream, 524},
    {"1/Logbook", ElementKind::Stream, 9000},
    {"1/Note", ElementKind::Stream, 0},
    {"1/BelowCutoff", ElementKind::Stream, 4095},
    {"1/AtCutoff", ElementKind::Stream, 4096},
    {"1/PastCutoff", ElementKind::Stream, 4097},
    {"2", ElementKind::Storage},
    {"2/Notes", ElementKind::Stream, 100},
    {"2/Nested", ElementKind::Storage},
    {"2/Nested/Last", ElementKind::Stream, 64 + 5000},
    {"3", ElementKind::Storage},
};

struct Shape {
    const char* description;
    FileShape shape;
    std::vector<Element> elements = c_elements;
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.description; }

FileShape With(void (*change)(FileShape&))
{
    FileShape shape;
    change(shape);
    return shape;
}

std::vector<Element> WithHugeStream()
{
    // Over 109 sectors of the allocation table: the rest are listed in
    // sectors of their own.
    std::vector<Element> elements = c_elements;
    elements.push_back({"Huge", ElementKind::Stream, 7500000});
    return elements;
}

class OtherWritersFileTest : public ::testing::TestWithParam<Shape> {};

TEST_P(OtherWritersFileTest, ReadsExactlyAsLibgsfReadsIt)
{
    beacon::testing::TempDir dir;
    const std::string path = dir.File("other.kjf");
    const std::vector<std::uint8_t> bytes = HandMadeFile(GetParam().elements, GetParam().shape);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    const Reading theirs = GsfReading(path);
    ASSERT_EQ(theirs.listed.size(), 13U + GetParam().elements.size() - c_elements.size())
        << "libgsf reads every element";
    CompoundFileReader reader;
    ASSERT_EQ(reader.Open(path, Sharing::Exclusive), S_OK);
    EXPECT_EQ(OurReading(reader), theirs);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, OtherWritersFileTest,
    ::testing::Values(Shape{"version 3", FileShape{}}, Shape{"version 4", With([](FileShape& s) { s.sectorShift = 12; })},
                      Shape{"elements in a right chain", With([](FileShape& s) { s.tree = TreeShape::RightChain; })},
                      Shape{"elements in a left chain", With([](FileShape& s) { s.tree = TreeShape::LeftChain; })},
                      Shape{"free entries and sectors", With([](FileShape& s) { s.freeEntries = s.freeSectors = true; })},
                      Shape{"storages with a size and a start", With([](FileShape& s) { s.storageSizes = true; })},
                      Shape{"last sector cut after its last byte", With([](FileShape& s) { s.cutLastSector = true; })},
                      Shape{"version 4 last sector cut after its last byte", With([](FileShape& s) {
                                s.sectorShift = 12;
                                s.cutLastSector = true;
                            })},
                      Shape{"chains one sector longer than their size", With([](FileShape& s) { s.longerChains = true; })},
                      Shape{"mini stream not a multiple of 64 bytes", With([](FileShape& s) { s.cutMiniStream = true; })},
                      Shape{"root without a name", With([](FileShape& s) { s.rootWithoutName = true; })},
                      Shape{"root name without a terminating zero", With([](FileShape& s) { s.rootNameUnended = true; })},
                      Shape{"version 4 sizes with an upper half", With([](FileShape& s) {
                                s.sectorShift = 12;
                                s.streamSizeHigh = 1;
                            })},
                      Shape{"allocation table listed beyond the header", FileShape{}, WithHugeStream()},
                      Shape{"a whole free sector of the table past the end of the file",
                            With([](FileShape& s) { s.spareTableSectors = 1; })},
                      Shape{"small file with its table listed beyond the header",
                            With([](FileShape& s) { s.spareTableSectors = 110; })},
                      Shape{"version 4 small file with its table listed beyond the header", With([](FileShape& s) {
                                s.sectorShift = 12;
                                s.spareTableSectors = 110;
                            })},
                      Shape{"a sector of the table listed as free", With([](FileShape& s) { s.freeListedTableSector = true; })},
                      Shape{"a sector listing the table that lists nothing", With([](FileShape& s) { s.spareListSector = true; })},
                      Shape{"a sector listing nothing after a full one", With([](FileShape& s) {
                                s.spareTableSectors = 235; // 109 in the header and 127 in one full sector
                                s.spareListSector = true;
                            })},
                      Shape{"a whole free sector of the small sectors' table",
                            With([](FileShape& s) { s.spareMiniTableSector = true; })},
                      Shape{"no sector of the small sectors' table counted in the header",
                            With([](FileShape& s) { s.miniTableUncounted = true; })},
                      Shape{"version 4 with no sector of the small sectors' table counted in the header",
                            With([](FileShape& s) {
                                s.sectorShift = 12;
                                s.miniTableUncounted = true;
                            })}),
    [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

} // namespace
} // namespace platform::storage::testing
