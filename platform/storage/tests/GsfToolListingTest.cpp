// A file written by the builder as another reader sees it: libgsf's own
// command-line tool lists every storage and stream with its size.
#include <algorithm>
#include <cstdio>
#include <sstream>

#include <gtest/gtest.h>

#include "CompoundFileFixture.h"
#include "testing/TempDir.h"

namespace platform::storage::testing {
namespace {

std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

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

    const std::string listing = RunCommand("gsf list '" + path + "' 2>&1");
    SCOPED_TRACE(listing);
    // Lines are "d <size> <path>" for storages and "f <size> <path>" for
    // streams, after a line naming the file and one for the root.
    std::vector<Element> listed;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string kind, name;
        std::uint64_t size = 0;
        if (!(fields >> kind >> size) || (kind != "d" && kind != "f")) continue;
        std::getline(fields >> std::ws, name);
        if (name == "*root*") continue;
        listed.push_back({name, kind == "d" ? ElementKind::Storage : ElementKind::Stream, size});
    }
    auto byPath = [](const Element& a, const Element& b) { return a.path < b.path; };
    std::vector<Element> expected = elements;
    std::sort(expected.begin(), expected.end(), byPath);
    std::sort(listed.begin(), listed.end(), byPath);
    EXPECT_EQ(listed, expected);
}

} // namespace
} // namespace platform::storage::testing
