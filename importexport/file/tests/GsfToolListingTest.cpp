// An exchange file as a reader that is not ours sees it: libgsf's command-line
// tool lists every storage and stream the writer made, each with the size
// its entries give.
#include "VelKjfFile/KjfFileWriter.h"

#include <map>

#include <gtest/gtest.h>

#include "KjfFileFixture.h"
#include "testing/GsfListing.h"
#include "testing/TempDir.h"

namespace VelKjfFile::testing {
namespace {

// The tool's listing as path -> "d <size>" or "f <size>".
std::map<std::string, std::string> GsfList(const std::string& path)
{
    const std::string out = beacon::testing::GsfListOutput(path);
    std::map<std::string, std::string> listed = beacon::testing::GsfListing(out);
    EXPECT_FALSE(listed.empty()) << out;
    return listed;
}

std::string Stream(std::size_t size) { return "f " + std::to_string(size); }

TEST(KjfGsfToolListingTest, ListsEveryStorageAndStreamWithItsSize)
{
    beacon::testing::TempDir dir;
    const std::string path = dir.File("listed.kjf");
    KjfFile file;
    file.coding = SampleCoding();
    file.units = SampleUnits();
    file.patients = {SamplePatient(1), SamplePatient(2)};
    WriteKjfFile(path, file);

    // Entry sizes: fixed record, then text blocks and items.
    const std::map<std::string, std::string> expected = {
        {"Coding", Stream(2 * 148)},
        {"Units", Stream(2 * 376)},
        {"1", "d 0"},
        {"1/Patient", Stream(2149)},
        {"1/Logbook", Stream(4 * 88)},
        {"1/Measurement", Stream(2 * (68 + 81))},
        {"1/Therapy", Stream(76 + 7 * 81)},
        {"1/Therapyplan", Stream(1044 + 81)},
        {"1/Note", Stream(276)},
        {"1/Visits", Stream(2 * 16)},
        {"1/Basalrate", Stream(164 + 81)},
        {"1/Education", Stream(44 + 21 + 81 + 81)},
        {"1/Medication", Stream((40 + 81 + 2 * 52) + (40 + 81))},
        {"1/Complication", Stream(40 + 81 + 1 * 12)},
        {"1/Quality of Life", Stream(88 + 81)},
        {"2", "d 0"},
        {"2/Patient", Stream(2149)},
        {"2/Logbook", Stream(5 * 88)},
        {"2/Measurement", Stream(2 * (68 + 81))},
        {"2/Therapy", Stream(76 + 7 * 81)},
        {"2/Therapyplan", Stream(1044 + 81)},
        {"2/Note", Stream(276)},
        {"2/Visits", Stream(2 * 16)},
        {"2/Basalrate", Stream(164 + 81)},
        {"2/Education", Stream(44 + 21 + 81 + 81)},
        {"2/Medication", Stream((40 + 81 + 2 * 52) + (40 + 81))},
        {"2/Complication", Stream(40 + 81 + 2 * 12)},
        {"2/Quality of Life", Stream(88 + 81)},
    };
    EXPECT_EQ(GsfList(path), expected);
}

} // namespace
} // namespace VelKjfFile::testing
