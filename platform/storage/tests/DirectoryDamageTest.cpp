// A compound file with one damaged directory entry is refused as damaged
// when it is opened, whatever the damage: none of it reads as a shorter or
// otherwise different good file.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChainedDirectoryFile.h"
#include "CompoundFileFixture.h"
#include "testing/CompoundFileDamage.h"
#include "testing/TempDir.h"

namespace platform::storage::testing {
namespace {

using beacon::testing::AddToField;
using beacon::testing::ChangeDirectoryEntry;
using beacon::testing::DirectoryField;
using beacon::testing::EntryChange;
using beacon::testing::SetField;
using beacon::testing::SizePastTheEnd;
using beacon::testing::TempDir;

// Two patients' storages, a big stream, small ones and a root stream.
const std::vector<Element> c_elements = {
    {"1", ElementKind::Storage},           {"1/Patient", ElementKind::Stream, 524},
    {"1/Logbook", ElementKind::Stream, 9000}, {"2", ElementKind::Storage},
    {"2/Notes", ElementKind::Stream, 100},  {"Coding", ElementKind::Stream, 300}};

// EXPECT rather than ASSERT, because an ASSERT can only return from a void function. The path
// comes back even when writing failed, and the test is then already marked as failed.
std::string WriteGood(const TempDir& dir)
{
    const std::string path = dir.File("good.kjf");
    EXPECT_EQ(WriteElements(path, c_elements), S_OK);
    return path;
}

// A failed ASSERT inside ListElements leaves only that call, so the list can come back short, with
// the failure already recorded.
std::vector<Element> Listing(CompoundFileReader& reader)
{
    std::vector<Element> listed;
    ListElements(reader.Root(), "", listed);
    return listed;
}

TEST(DirectoryDamageTest, AWholeFileStillReadsEveryElement)
{
    TempDir dir;
    CompoundFileReader reader;
    ASSERT_EQ(reader.Open(WriteGood(dir), Sharing::Exclusive), S_OK);
    std::vector<Element> listed = Listing(reader);
    std::vector<Element> expected = c_elements;
    // Enumeration follows the file's own order, not the order of writing, so both lists are sorted
    // by path before they are compared. Storages must list a size of 0 to match.
    auto byPath = [](const Element& a, const Element& b) { return a.path < b.path; };
    std::sort(listed.begin(), listed.end(), byPath);
    std::sort(expected.begin(), expected.end(), byPath);
    EXPECT_EQ(listed, expected);
}

// `entry` is the element's bare name, not its path: "Logbook" stands for "1/Logbook". Names in
// c_elements therefore have to stay unique across storages.
struct Damage {
    const char* description;
    const char* entry;
    EntryChange change;
};

// gtest finds this by argument-dependent lookup and prints the description in place of the
// struct's raw bytes.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.description; }

// A suite of its own, since gtest does not let plain TEST cases share a suite name with a fixture
// class.
class DirectoryDamageCaseTest : public ::testing::TestWithParam<Damage> {};

TEST_P(DirectoryDamageCaseTest, TheFileIsRefusedAsDamaged)
{
    TempDir dir;
    const std::string path = WriteGood(dir);
    ChangeDirectoryEntry(path, GetParam().entry, GetParam().change);
    CompoundFileReader reader;
    EXPECT_EQ(reader.Open(path, Sharing::Exclusive), STG_E_DOCFILECORRUPT);
    EXPECT_FALSE(reader.IsOpen());
}

// Worked sizes: Patient's 524 bytes fill 9 small sectors of 64 bytes, and 724 would need 12. All
// small streams together take 9 + 2 + 5 = 16 small sectors, 1024 bytes, so a size of 4000 runs
// past them while staying below the 4096 at which a stream counts as big. "Logbook" has a name
// length of 2 * (7 + 1) = 16 bytes, zero included, which the cases turn into 18, 14 and 17; 0x80
// exceeds the 64-byte name field. Types are 1 for a storage, 2 for a stream and 5 for the root.
INSTANTIATE_TEST_SUITE_P(
    Damages, DirectoryDamageCaseTest,
    ::testing::Values(
        Damage{"stream size past the end of the file", "Logbook", SizePastTheEnd()},
        Damage{"big stream longer than its sectors", "Logbook", AddToField(DirectoryField::size, 1024)},
        Damage{"big stream shorter than its sectors", "Logbook", AddToField(DirectoryField::size, -1024)},
        Damage{"small stream longer than its sectors", "Patient", AddToField(DirectoryField::size, 200)},
        Damage{"small stream past the mini stream", "Patient", SetField(DirectoryField::size, 4000)},
        Damage{"big stream size damaged to 0", "Logbook", SetField(DirectoryField::size, 0)},
        Damage{"small stream size damaged to 0", "Patient", SetField(DirectoryField::size, 0)},
        Damage{"big stream size damaged to 0 with its start at 0", "Logbook", [](unsigned char* entry, std::size_t) {
                   // Size 0 with start 0 is also how a genuinely empty stream may be stored, so
                   // the entry alone looks good; what gives it away is the chain of sectors that
                   // no entry owns any more.
                   PutLe(entry + DirectoryField::size, 0, 4);
                   PutLe(entry + DirectoryField::start, 0, 4);
               }},
        Damage{"small stream starting past the mini stream", "Patient", SetField(DirectoryField::start, 5000)},
        Damage{"big stream starting past the file", "Logbook", SetField(DirectoryField::start, 5000)},
        Damage{"two streams on the same sectors", "Coding", SetField(DirectoryField::start, 0)},
        Damage{"unknown type of a storage", "2", SetField(DirectoryField::type, 7, 1)},
        Damage{"unused type of a stream", "Coding", SetField(DirectoryField::type, 0, 1)},
        Damage{"storage marked as a stream", "2", SetField(DirectoryField::type, 2, 1)},
        Damage{"stream marked as a storage", "Logbook", SetField(DirectoryField::type, 1, 1)},
        Damage{"root marked as a storage", "Root Entry", SetField(DirectoryField::type, 1, 1)},
        Damage{"name length longer than the name", "Logbook", AddToField(DirectoryField::nameBytes, 2, 2)},
        Damage{"name length shorter than the name", "Logbook", AddToField(DirectoryField::nameBytes, -2, 2)},
        Damage{"odd name length", "Logbook", AddToField(DirectoryField::nameBytes, 1, 2)},
        Damage{"name length past the name field", "Coding", SetField(DirectoryField::nameBytes, 0x80, 2)},
        Damage{"no name length", "2", SetField(DirectoryField::nameBytes, 0, 2)},
        Damage{"link past the directory", "2", SetField(DirectoryField::child, 5000)},
        Damage{"storage linking back to the root", "1", SetField(DirectoryField::child, 0)},
        Damage{"stream with elements", "Coding", SetField(DirectoryField::child, 1)}),
    [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

// Writers that keep no small sectors leave the table's start at sector 0;
// only the header's count of its sectors tells.
TEST(DirectoryDamageTest, AFileWithoutSmallSectorsOpensWhereverTheirTableIsSaidToStart)
{
    TempDir dir;
    std::string bytes = ChainedFile(3);
    // The header keeps the table's start at 0x3C and its sector count at 0x40. Only the start is
    // overwritten, so the count still says that there is no table to follow.
    PutLe(reinterpret_cast<unsigned char*>(bytes.data()) + 0x3C, 0, 4);
    const std::string path = dir.File("nosmall.kjf");
    std::ofstream(path, std::ios::binary) << bytes;
    CompoundFileReader reader;
    ASSERT_EQ(reader.Open(path, Sharing::Exclusive), S_OK);
    EXPECT_EQ(Listing(reader).size(), 3U);
}

// Every byte of every entry set to values that matter to a reader: the file
// is either refused as damaged or still lists every element.
TEST(DirectoryDamageTest, NoChangedByteOfAnEntryDropsAnElement)
{
    TempDir dir;
    const std::string path = WriteGood(dir);
    // Kept in memory to find the entries and to undo each change.
    const std::string original = beacon::testing::ReadFile(path);
    // Closed after each change: a file held open for writing is in use.
    auto put = [&](std::size_t at, char byte) {
        // `in` together with `out` opens the file without truncating it; `out` alone would empty
        // it.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(at));
        file.put(byte);
    };
    // The root and every element of c_elements; an element added there has to be added here too.
    for (const char* entry : {"Root Entry", "1", "Patient", "Logbook", "2", "Notes", "Coding"}) {
        const std::size_t entryAt = beacon::testing::DirectoryEntryAt(original, entry);
        ASSERT_NE(entryAt, std::string::npos) << entry;
        for (std::size_t offset = 0; offset < 128; ++offset) {
            // Where the value equals the byte already there, the file is unchanged and simply has
            // to open.
            for (const char value : {'\x00', '\x01', '\x05', '\xFF'}) {
                put(entryAt + offset, value);
                CompoundFileReader reader;
                const HRESULT hr = reader.Open(path, Sharing::Exclusive);
                // Any error other than the one for damage fails the ASSERT below.
                if (hr != STG_E_DOCFILECORRUPT) {
                    ASSERT_EQ(hr, S_OK) << entry << " byte " << offset << " = " << int(value);
                    // Only the count is compared, because a changed name byte may give a different
                    // but valid name.
                    EXPECT_EQ(Listing(reader).size(), c_elements.size()) << entry << " byte " << offset << " = " << int(value);
                }
                // Undone before the next value, so that each opening meets exactly one changed
                // byte.
                put(entryAt + offset, original[entryAt + offset]);
            }
        }
    }
}

} // namespace
} // namespace platform::storage::testing
