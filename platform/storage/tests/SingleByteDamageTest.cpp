// One byte of one directory entry changed, renaming, resizing, retyping or
// re-linking an element: the file is refused as damaged, or read exactly as
// libgsf reads it, never as a different file.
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

const std::vector<Element> c_elements = {
    {"Coding", ElementKind::Stream, 300},       {"1", ElementKind::Storage},
    {"1/Patient", ElementKind::Stream, 524},    {"1/Logbook", ElementKind::Stream, 9000},
    {"1/Note", ElementKind::Stream, 0},         {"1/AtCutoff", ElementKind::Stream, 4096},
    {"2", ElementKind::Storage},                {"2/Notes", ElementKind::Stream, 100},
    {"2/Nested", ElementKind::Storage},         {"2/Nested/Last", ElementKind::Stream, 5000},
};

// The bytes that name, size, type and link an entry.
const std::size_t c_offsets[] = {0, 1, 2, 64, 66, 68, 72, 76, 116, 120, 121, 122, 123};

class SingleByteDamageTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(SingleByteDamageTest, IsRefusedOrReadAsLibgsfReadsIt)
{
    FileShape shape;
    shape.sectorShift = GetParam();
    const std::vector<std::uint8_t> made = HandMadeFile(c_elements, shape);
    const std::string original(made.begin(), made.end());
    beacon::testing::TempDir dir;
    const std::string path = dir.File("damaged.kjf");
    int refused = 0, read = 0;
    for (const char* name : {"Root Entry", "Coding", "1", "Patient", "Logbook", "Note", "AtCutoff", "2", "Notes", "Nested", "Last"}) {
        const std::size_t entryAt = beacon::testing::DirectoryEntryAt(original, name);
        ASSERT_NE(entryAt, std::string::npos) << name;
        for (const std::size_t offset : c_offsets) {
            const auto was = static_cast<unsigned char>(original[entryAt + offset]);
            for (const unsigned value : {0x00U, 0x01U, 0x02U, 0x05U, 0x41U, 0xFFU, was ^ 0x01U, was ^ 0x10U, was ^ 0x80U}) {
                if (value == was) continue;
                std::string damaged = original;
                damaged[entryAt + offset] = static_cast<char>(value);
                std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
                SCOPED_TRACE(std::string(name) + " byte " + std::to_string(offset) + " = " + std::to_string(value));
                ++(ReadAsLibgsfUnlessRefused(path) ? read : refused);
            }
        }
    }
    // Both outcomes occur: the sweep reaches damage of either kind.
    EXPECT_GT(refused, 0);
    EXPECT_GT(read, 0);
}

INSTANTIATE_TEST_SUITE_P(SectorSizes, SingleByteDamageTest, ::testing::Values(9U, 12U),
                         [](const auto& info) { return info.param == 9 ? std::string("Version3") : std::string("Version4"); });

} // namespace
} // namespace platform::storage::testing
