// Files written by the builder read back element by element and byte by
// byte, at the sizes where the container changes how it keeps a stream
// (small blocks below 4096 bytes, big blocks from there, several FAT sectors
// at 1 MB).
#include <algorithm>

#include <gtest/gtest.h>

#include "CompoundFileFixture.h"
#include "testing/TempDir.h"

namespace platform::storage::testing {
namespace {

using beacon::testing::TempDir;

// Reads until a read gives less than a full chunk. `chunkBytes` must be above zero: with an empty
// chunk `got` could never be smaller and the loop would not end.
std::vector<std::uint8_t> ReadAll(StreamReader& stream, std::size_t chunkBytes)
{
    std::vector<std::uint8_t> all;
    std::vector<std::uint8_t> chunk(chunkBytes);
    for (;;) {
        std::size_t got = 0;
        EXPECT_EQ(stream.Read(chunk.data(), chunk.size(), got), S_OK);
        all.insert(all.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
        // A stream that is an exact multiple of the chunk needs one more read: 4096 bytes in
        // chunks of 4096 give 4096, then 0. That last read must still answer S_OK.
        if (got < chunk.size()) return all;
    }
}

class StreamSizeTest : public ::testing::TestWithParam<std::uint64_t> {};

// Puts streams of the tested size in the root, one storage down and two down, then checks the
// listing and the bytes. PatternBytes depends on the path, so equal sizes do not hide one stream's
// bytes coming back for another's.
TEST_P(StreamSizeTest, NestedStreamsComeBackWholeAtEveryDepth)
{
    TempDir dir;
    const std::string path = dir.File("sizes.kjf");
    const std::uint64_t size = GetParam();
    // Each storage stands before the elements inside it. "Units" and the storage "Empty" add a
    // stream of fixed size and a storage without children to the listing.
    const std::vector<Element> elements = {
        {"Coding", ElementKind::Stream, size},
        {"1", ElementKind::Storage},
        {"1/Logbook", ElementKind::Stream, size},
        {"1/Inner", ElementKind::Storage},
        {"1/Inner/Deep", ElementKind::Stream, size},
        {"Units", ElementKind::Stream, 3},
        {"Empty", ElementKind::Storage},
    };
    ASSERT_EQ(WriteElements(path, elements), S_OK);

    CompoundFileReader reader;
    ASSERT_EQ(reader.Open(path, Sharing::Exclusive), S_OK);
    std::vector<Element> listed;
    ListElements(reader.Root(), "", listed);
    std::vector<Element> expected = elements;
    // The listing need not come in the order of writing, so both lists are sorted by path, which
    // is unique here, before they are compared.
    std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.path < b.path; });
    std::sort(listed.begin(), listed.end(), [](auto& a, auto& b) { return a.path < b.path; });
    EXPECT_EQ(listed, expected);

    StorageReader one, inner;
    ASSERT_EQ(reader.Root().OpenStorage("1", one), S_OK);
    ASSERT_EQ(one.OpenStorage("Inner", inner), S_OK);
    // `name` is what the storage is asked for; `path` is the full path, which the expected bytes
    // are made from.
    struct Where {
        const StorageReader* storage;
        const char* name;
        const char* path;
    };
    for (const Where& w : {Where{&reader.Root(), "Coding", "Coding"}, Where{&one, "Logbook", "1/Logbook"},
                           Where{&inner, "Deep", "1/Inner/Deep"}}) {
        StreamReader stream;
        ASSERT_EQ(w.storage->OpenStream(w.name, stream), S_OK) << w.path;
        EXPECT_EQ(stream.SizeBytes(), size);
        // An odd chunk size crosses every block boundary and ends with a short read.
        EXPECT_EQ(ReadAll(stream, 1000), PatternBytes(w.path, size)) << w.path;
        // The last read asked for more than was left, and the position must stop at the size.
        EXPECT_EQ(stream.Position(), size);
    }
}

// 4095, 4096 and 4097 lie around the change from small to big blocks. With 512-byte sectors 1 MB
// takes 2048 of them, and a FAT sector links 128, so its chain spans at least 16 FAT sectors.
INSTANTIATE_TEST_SUITE_P(Sizes, StreamSizeTest, ::testing::Values(0, 1, 4095, 4096, 4097, 1024 * 1024));

TEST(RoundTripTest, EveryStreamOfOneFileKeepsItsOwnBytes)
{
    TempDir dir;
    const std::string path = dir.File("mixed.kjf");
    std::vector<Element> elements;
    int n = 0;
    for (std::uint64_t size : {0ull, 1ull, 4095ull, 4096ull, 4097ull, 1024ull * 1024}) {
        const std::string storage = std::to_string(++n);
        elements.push_back({storage, ElementKind::Storage});
        elements.push_back({storage + "/Patient", ElementKind::Stream, size});
        // The second stream has from 1 to 4097 bytes and is never empty. For the sizes above it
        // gets 4097, 4096, 2, 1, 4097 and 256, so small and big blocks are mixed in one file.
        elements.push_back({storage + "/Measurement", ElementKind::Stream, 4097 - size % 4097});
    }
    ASSERT_EQ(WriteElements(path, elements), S_OK);

    CompoundFileReader reader;
    ASSERT_EQ(reader.Open(path, Sharing::DenyWrite), S_OK);
    for (const Element& e : elements) {
        if (e.kind == ElementKind::Storage) continue;
        // Storages were skipped, and each stream path here has one slash, so the two halves are
        // the storage's name and the stream's.
        const auto slash = e.path.find('/');
        StorageReader storage;
        StreamReader stream;
        ASSERT_EQ(reader.Root().OpenStorage(e.path.substr(0, slash), storage), S_OK);
        ASSERT_EQ(storage.OpenStream(e.path.substr(slash + 1), stream), S_OK);
        EXPECT_EQ(ReadAll(stream, 4096), PatternBytes(e.path, e.sizeBytes)) << e.path;
    }
}

TEST(RoundTripTest, AnEmptyFileHasARootWithoutElements)
{
    TempDir dir;
    ASSERT_EQ(WriteElements(dir.File("empty.kjf"), {}), S_OK);
    CompoundFileReader reader;
    ASSERT_EQ(reader.Open(dir.File("empty.kjf"), Sharing::Exclusive), S_OK);
    // The list starts with a made-up element, so the test fails if Enumerate adds to what it is
    // given instead of replacing it.
    std::vector<ElementStat> children{{"x", ElementKind::Stream, 1}};
    EXPECT_EQ(reader.Root().Enumerate(children), S_OK);
    EXPECT_TRUE(children.empty());
}

struct NameCase {
    const char* stored;
    const char* asked;
};

class CaseInsensitiveNameTest : public ::testing::TestWithParam<NameCase> {};

// Opens the stream by the asked spelling, then takes the name from Stat, which must be the stored
// spelling and not the asked one.
TEST_P(CaseInsensitiveNameTest, ElementIsFoundWhateverTheCaseAndKeepsItsStoredName)
{
    TempDir dir;
    const std::string path = dir.File("names.kjf");
    const std::string stored = GetParam().stored;
    ASSERT_EQ(WriteElements(path, {{"1", ElementKind::Storage}, {"1/" + stored, ElementKind::Stream, 5}}), S_OK);
    CompoundFileReader reader;
    ASSERT_EQ(reader.Open(path, Sharing::Exclusive), S_OK);
    StorageReader one;
    StreamReader stream;
    ASSERT_EQ(reader.Root().OpenStorage("1", one), S_OK);
    ASSERT_EQ(one.OpenStream(GetParam().asked, stream), S_OK);
    ElementStat stat;
    ASSERT_EQ(stream.Stat(stat), S_OK);
    EXPECT_EQ(stat.name, stored);
    EXPECT_EQ(stat.sizeBytes, 5u);
}

// The last three pairs differ in letters outside ASCII, so folding only A to Z would not find
// them.
INSTANTIATE_TEST_SUITE_P(Names, CaseInsensitiveNameTest,
                         ::testing::Values(NameCase{"Patient", "Patient"}, NameCase{"Patient", "PATIENT"},
                                           NameCase{"Quality of Life", "quality OF life"},
                                           NameCase{"Müller", "MÜLLER"}, NameCase{"ÉTÉ", "été"},
                                           NameCase{"Ωμέγα", "ΩΜΈΓΑ"}));

TEST(RoundTripTest, ReadsPastTheEndTellAWholeEntryFromOneCutShortAndFromTheEnd)
{
    TempDir dir;
    const std::string path = dir.File("entries.kjf");
    ASSERT_EQ(WriteElements(path, {{"Logbook", ElementKind::Stream, 10}}), S_OK);
    CompoundFileReader reader;
    ASSERT_EQ(reader.Open(path, Sharing::Exclusive), S_OK);
    StreamReader stream;
    ASSERT_EQ(reader.Root().OpenStream("logbook", stream), S_OK);
    const auto expected = PatternBytes("Logbook", 10);
    std::uint8_t entry[4] = {};
    // Ten bytes in entries of four: bytes 0 to 3, 4 to 7, then only 8 and 9, then nothing. The
    // second End shows that asking again at the end gives the same answer.
    const EntryRead outcomes[] = {EntryRead::Whole, EntryRead::Whole, EntryRead::Cut, EntryRead::End, EntryRead::End};
    for (std::size_t i = 0; i < std::size(outcomes); ++i) {
        EntryRead outcome{};
        ASSERT_EQ(stream.ReadEntry(entry, sizeof entry, outcome), S_OK);
        EXPECT_EQ(outcome, outcomes[i]) << "entry " << i;
        // A cut entry still delivers the bytes that were there, at the front of the buffer. Only
        // those two are checked.
        if (outcome == EntryRead::Cut) {
            EXPECT_EQ(entry[0], expected[8]);
            EXPECT_EQ(entry[1], expected[9]);
        }
    }
    // 99 is no possible result for a 4-byte buffer, so the 0 below must have been set by Read.
    std::size_t got = 99;
    EXPECT_EQ(stream.Read(entry, sizeof entry, got), S_OK);
    EXPECT_EQ(got, 0u);
}

// The lock belongs to the open handles together, not to the reader alone: closing the reader while
// `one` is open leaves the file refused to others, and closing `one`, the last handle, frees it.
TEST(RoundTripTest, AChildHandleKeepsTheFileLockedAfterTheRootIsClosed)
{
    TempDir dir;
    const std::string path = dir.File("held.kjf");
    ASSERT_EQ(WriteElements(path, {{"1", ElementKind::Storage}, {"1/Note", ElementKind::Stream, 2}}), S_OK);
    CompoundFileReader reader, other;
    ASSERT_EQ(reader.Open(path, Sharing::Exclusive), S_OK);
    StorageReader one;
    ASSERT_EQ(reader.Root().OpenStorage("1", one), S_OK);
    reader.Close();
    EXPECT_EQ(other.Open(path, Sharing::DenyWrite), STG_E_SHAREVIOLATION);
    one.Close();
    EXPECT_EQ(other.Open(path, Sharing::DenyWrite), S_OK);
}

} // namespace
} // namespace platform::storage::testing
