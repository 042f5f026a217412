// A file written by the builder as another reader sees it: libgsf's own
// command-line tool lists every storage and stream with its size.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "CompoundFileFixture.h"
#include "testing/GsfListing.h"
#include "testing/TempDir.h"

namespace platform::storage::testing {
namespace {

TEST(GsfToolListingTest, ListsEveryStorageAndStreamWithItsSize)
{
    beacon::testing::TempDir dir;
    const std::string path = dir.File("listed.kjf");
    const std::vector<Element> elements = {
        {"Coding", ElementKind::Stream, 296},
        {"Units", ElementKind::Stream, 752},
        {"1", ElementKind::Storage},
        {"1/Patient", ElementKind::Stream, 2149},
        {"1/Logbook", ElementKind::Stream, 88 * 100},
        {"1/Note", ElementKind::Stream, 0},
        {"1/Quality of Life", ElementKind::Stream, 4096},
        {"2", ElementKind::Storage},
        {"2/Nested", ElementKind::Storage},
        {"2/Nested/Big", ElementKind::Stream, 1024 * 1024 + 1},
        // The tool shows a storage without elements as an empty file, so
        // every storage here holds something.
    };
    ASSERT_EQ(WriteElements(path, elements), S_OK);

    const std::string output = beacon::testing::GsfListOutput(path);
    SCOPED_TRACE(output);
    std::map<std::string, std::string> expected;
    for (const Element& e : elements)
        expected[e.path] = (e.kind == ElementKind::Storage ? "d " : "f ") + std::to_string(e.sizeBytes);
    EXPECT_EQ(beacon::testing::GsfListing(output), expected);
}

} // namespace
} // namespace platform::storage::testing
