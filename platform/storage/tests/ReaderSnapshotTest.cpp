// An open reader gives the file as it was at the open, whatever another
// process does to the file meanwhile: overwrite it in place with another
// file of the same size (as "cp" does), put another file in its place, cut
// it or remove it. Nothing read afterwards mixes in the other file's bytes.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "CompoundFileFixture.h"
#include "testing/TempDir.h"

namespace platform::storage::testing {
namespace {

using beacon::testing::TempDir;

struct Change {
    const char* name;
    // Changes the file at `path`; `other` is a file of the same size with other bytes.
    std::function<void(const std::string& path, const std::string& other)> apply;
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

std::string Bytes(const std::string& path)
{
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

const Change kChanges[] = {
    {"OverwrittenInPlaceByCp",
     [](const std::string& path, const std::string& other) {
         ASSERT_EQ(std::system(("cp '" + other + "' '" + path + "'").c_str()), 0);
     }},
    {"OverwrittenInPlaceByAWrite",
     [](const std::string& path, const std::string& other) {
         const std::string bytes = Bytes(other);
         std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out).write(bytes.data(), bytes.size());
     }},
    {"ReplacedByRename", [](const std::string& path, const std::string& other) { std::filesystem::rename(other, path); }},
    {"CutShort", [](const std::string& path, const std::string&) { ASSERT_EQ(::truncate(path.c_str(), 512), 0); }},
    {"Removed", [](const std::string& path, const std::string&) { std::filesystem::remove(path); }},
};

class ChangedWhileOpen : public ::testing::TestWithParam<Change> {};

TEST_P(ChangedWhileOpen, ReadsTheFileAsItWasAtTheOpen)
{
    TempDir dir;
    const std::string path = dir.File("a.kjf"), other = dir.File("b.kjf");
    // The same layout and sizes, other stream names and so other bytes.
    ASSERT_EQ(WriteElements(path, {{"1", ElementKind::Storage}, {"1/Logbook", ElementKind::Stream, 70000},
                                   {"1/Patient", ElementKind::Stream, 900}}),
              S_OK);
    ASSERT_EQ(WriteElements(other, {{"1", ElementKind::Storage}, {"1/Lagbook", ElementKind::Stream, 70000},
                                    {"1/Petient", ElementKind::Stream, 900}}),
              S_OK);
    ASSERT_EQ(std::filesystem::file_size(path), std::filesystem::file_size(other));

    CompoundFileReader reader;
    ASSERT_EQ(reader.Open(path, Sharing::DenyWrite), S_OK);
    StorageReader patient;
    ASSERT_EQ(reader.Root().OpenStorage("1", patient), S_OK);
    StreamReader opened;
    ASSERT_EQ(patient.OpenStream("Logbook", opened), S_OK);

    GetParam().apply(path, other);

    // A stream opened before the change and one opened after it.
    for (const auto& [name, size] : {std::pair<std::string, std::size_t>{"Logbook", 70000}, {"Patient", 900}}) {
        StreamReader stream;
        if (name == "Logbook")
            stream = opened;
        else
            ASSERT_EQ(patient.OpenStream(name, stream), S_OK);
        std::vector<std::uint8_t> bytes(size + 1);
        std::size_t got = 0;
        ASSERT_EQ(stream.Read(bytes.data(), bytes.size(), got), S_OK) << name;
        bytes.resize(got);
        EXPECT_TRUE(bytes == PatternBytes("1/" + name, size)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedWhileOpen, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace platform::storage::testing
