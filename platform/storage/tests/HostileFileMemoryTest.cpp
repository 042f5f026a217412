// Hostile files cost memory bounded by what they hold, and a file that needs
// more memory than there is is settled like a damaged one: the open answers
// STG_E_DOCFILECORRUPT and no exception leaves the reader.
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ChainedDirectoryFile.h"
#include "CompoundFileFixture.h"
#include "GsfReading.h"
#include "HandMadeFile.h"
#include "platform/storage/CompoundFileReader.h"
#include "testing/FreeTableLists.h"
#include "testing/FreshProcess.h"
#include "testing/TempDir.h"

namespace platform::storage::testing {
namespace {

// The address space the process holds now, in bytes.
rlim_t AddressSpaceNow()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0) return static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
    }
    return 0;
}

// Opens `path` with at most `spareBytes` of address space beyond what the
// process holds, and answers the open's result.
HRESULT OpenWithSpareMemory(const std::string& path, rlim_t spareBytes)
{
    rlimit previous{};
    ::getrlimit(RLIMIT_AS, &previous);
    rlimit limited = previous;
    limited.rlim_cur = AddressSpaceNow() + spareBytes;
    EXPECT_EQ(::setrlimit(RLIMIT_AS, &limited), 0);
    HRESULT hr = E_FAIL;
    bool open = false;
    {
        CompoundFileReader reader;
        hr = reader.Open(path, Sharing::Exclusive);
        open = reader.IsOpen();
    }
    ::setrlimit(RLIMIT_AS, &previous);
    EXPECT_EQ(open, SUCCEEDED(hr));
    return hr;
}

void PutAt(int fd, off_t at, std::uint32_t value)
{
    unsigned char bytes[4];
    PutLe(bytes, value, 4);
    ASSERT_EQ(::pwrite(fd, bytes, 4, at), 4);
}

// Version-4 files of 1 GiB apparent size and a few megabytes on disk.
constexpr off_t c_sector = 4096;
constexpr std::uint32_t c_sectors = 262144;
constexpr std::uint32_t c_listed = 109; // table sectors the header lists
constexpr std::uint32_t c_perList = c_sector / 4 - 1;

constexpr std::uint32_t ListsFor(std::uint32_t tableSectors) { return (tableSectors - c_listed + c_perList - 1) / c_perList; }

// Creates such a file holding a header whose table counts `tableSectors`
// sectors, the first c_listed listed by `slot(i)`, the rest through sectors
// from `firstList` on, each listing `listed(number)`; answers its descriptor.
template <typename Slot>
int StartSparseFile(const std::string& path, std::uint32_t tableSectors, std::uint32_t directory, std::uint32_t firstList, Slot slot)
{
    const std::uint32_t lists = ListsFor(tableSectors);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, c_sector + off_t{c_sectors} * c_sector), 0);
    const unsigned char signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    EXPECT_EQ(::pwrite(fd, signature, sizeof signature, 0), static_cast<ssize_t>(sizeof signature));
    unsigned char fields[2];
    for (const auto& [at, value] : {std::pair{0x1A, 4}, {0x1E, 12}, {0x20, 6}}) {
        PutLe(fields, static_cast<std::uint32_t>(value), 2);
        EXPECT_EQ(::pwrite(fd, fields, 2, at), 2);
    }
    PutAt(fd, 0x2C, tableSectors);
    PutAt(fd, 0x30, directory);
    PutAt(fd, 0x38, 4096);
    PutAt(fd, 0x3C, c_end);
    PutAt(fd, 0x44, firstList);
    PutAt(fd, 0x48, lists);
    for (std::uint32_t i = 0; i < c_listed; ++i) PutAt(fd, 0x4C + 4 * i, slot(i));
    for (std::uint32_t l = 0; l < lists; ++l) {
        const off_t at = c_sector + off_t{firstList + l} * c_sector;
        for (std::uint32_t i = 0; i < c_perList; ++i) PutAt(fd, at + 4 * i, slot(c_listed + l * c_perList + i));
        PutAt(fd, at + c_sector - 4, l + 1 < lists ? firstList + l + 1 : c_end);
    }
    return fd;
}

// Such a file whose header counts an allocation table of nearly every
// sector, listed through sectors of their own; the table's sectors are holes.
void WriteSparseTableFile(const std::string& path)
{
    constexpr std::uint32_t tableSectors = 250000;
    const int fd = StartSparseFile(path, tableSectors, tableSectors + ListsFor(tableSectors), tableSectors,
                                   [](std::uint32_t i) { return i < tableSectors ? i : c_none; });
    ::close(fd);
}

// Such a file whose allocation table counts nearly every sector, all but
// its first listed as free: a table of free sectors, valid, that would take
// a gigabyte if it were held whole. The file holds the root alone.
void WriteFreeTableFile(const std::string& path)
{
    constexpr std::uint32_t tableSectors = 262000;
    constexpr std::uint32_t firstList = 2; // after the table's one stored sector and the directory
    const int fd = StartSparseFile(path, tableSectors, 1, firstList, [](std::uint32_t i) { return i == 0 ? 0 : c_none; });
    // The table's stored sector: itself, the directory, the list sectors.
    const std::uint32_t lists = ListsFor(tableSectors);
    for (std::uint32_t s = 0; s < c_sector / 4; ++s)
        PutAt(fd, c_sector + 4 * s, s == 0 ? 0xFFFFFFFD : s == 1 ? c_end : s < firstList + lists ? 0xFFFFFFFC : c_none);
    // The directory: the root, then unused entries.
    const off_t directory = c_sector + c_sector;
    const char16_t name[] = u"Root Entry";
    unsigned char fields[2];
    for (std::size_t i = 0; i < 10; ++i) {
        PutLe(fields, name[i], 2);
        ASSERT_EQ(::pwrite(fd, fields, 2, directory + off_t(2 * i)), 2);
    }
    PutLe(fields, 22, 2);
    ASSERT_EQ(::pwrite(fd, fields, 2, directory + 64), 2);
    const unsigned char root = 5;
    ASSERT_EQ(::pwrite(fd, &root, 1, directory + 66), 1);
    for (std::uint32_t e = 0; e < c_sector / 128; ++e) {
        for (off_t link : {68, 72, 76}) PutAt(fd, directory + off_t{e} * 128 + link, c_none);
    }
    PutAt(fd, directory + 116, c_end);
    ::close(fd);
}

TEST(HostileFileMemoryTest, AnAllocationTableLargerThanTheFileNeedsIsRefusedWithoutTakingItsMemory)
{
    beacon::testing::InFreshProcess([] {
        beacon::testing::TempDir dir;
        const std::string path = dir.File("sparse.kjf");
        WriteSparseTableFile(path);
        EXPECT_EQ(OpenWithSpareMemory(path, rlim_t{256} << 20), STG_E_DOCFILECORRUPT);
    });
}

TEST(HostileFileMemoryTest, AFileNeedingMoreMemoryThanThereIsIsRefusedAsDamaged)
{
    beacon::testing::InFreshProcess([] {
        beacon::testing::TempDir dir;
        const std::string path = dir.File("wide.kjf");
        std::ofstream(path, std::ios::binary) << ChainedFile(50000);
        EXPECT_EQ(OpenWithSpareMemory(path, rlim_t{4} << 20), STG_E_DOCFILECORRUPT);
        // With memory enough, the same file opens.
        EXPECT_EQ(OpenWithSpareMemory(path, rlim_t{1} << 30), S_OK);
    });
}

TEST(HostileFileMemoryTest, ATableOfFreeSectorsFarPastWhatTheFileHoldsOpensInMemoryBoundedByTheFile)
{
    beacon::testing::InFreshProcess([] {
        beacon::testing::TempDir dir;
        const std::string path = dir.File("freetable.kjf");
        WriteFreeTableFile(path);
        EXPECT_EQ(OpenWithSpareMemory(path, rlim_t{32} << 20), S_OK);
    });
}

// A small file whose header or directory declares sizes and counts of
// billions: refused as damaged within a few megabytes, whatever it declares.
TEST(HostileFileMemoryTest, HugeDeclaredSizesInATinyFileAreRefusedWithinBoundedMemory)
{
    beacon::testing::InFreshProcess([] {
        beacon::testing::TempDir dir;
        const std::string good = dir.File("good.kjf");
        ASSERT_EQ(WriteElements(good, {{"1", ElementKind::Storage}, {"1/Logbook", ElementKind::Stream, 9000}, {"Coding", ElementKind::Stream, 300}}),
                  S_OK);
        const std::string original = beacon::testing::ReadFile(good);
        struct Declared {
            const char* what;
            std::size_t at; // in the file; entry fields are found by name
            const char* entry;
            std::uint32_t value;
        };
        for (const Declared& d : {Declared{"table sectors", 0x2C, nullptr, 0xFFFFFFF0},
                                  Declared{"small-sector table sectors", 0x40, nullptr, 0xFFFFFFF0},
                                  Declared{"table list sectors", 0x48, nullptr, 0xFFFFFFF0},
                                  Declared{"mini stream size", 120, "Root Entry", 0xFFFFFFFF},
                                  Declared{"big stream size", 120, "Logbook", 0xFFFFFFFF},
                                  Declared{"small stream size", 120, "Coding", 0xFFFFFFF0}}) {
            std::string bytes = original;
            const std::size_t at = d.entry ? beacon::testing::DirectoryEntryAt(original, d.entry) + d.at : d.at;
            PutLe(reinterpret_cast<unsigned char*>(bytes.data()) + at, d.value, 4);
            const std::string path = dir.File("declared.kjf");
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
            EXPECT_EQ(OpenWithSpareMemory(path, rlim_t{4} << 20), STG_E_DOCFILECORRUPT) << d.what;
        }
    });
}

// A file of 15 TiB whose first kilobytes are a compound file and the rest a
// hole: whether its directory is sound or names a sector far inside the
// hole, it is read in memory bounded by what it holds, never a mark per
// sector its size claims.
struct HugeSparseCase {
    const char* name;
    std::uint32_t firstDirectorySector; // 0: as written
    HRESULT opens;
};

void PrintTo(const HugeSparseCase& c, std::ostream* os) { *os << c.name; }

class HugeSparseFile : public ::testing::TestWithParam<HugeSparseCase> {};

TEST_P(HugeSparseFile, OpensInMemoryBoundedByWhatItHolds)
{
    const HugeSparseCase c = GetParam();
    beacon::testing::InFreshProcess([c] {
        beacon::testing::TempDir dir;
        const std::string path = dir.File("huge.kjf");
        ASSERT_EQ(WriteElements(path, {{"1", ElementKind::Storage}, {"1/Logbook", ElementKind::Stream, 9000}, {"Coding", ElementKind::Stream, 300}}),
                  S_OK);
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        if (c.firstDirectorySector != 0) PutAt(fd, 0x30, c.firstDirectorySector);
        ASSERT_EQ(::ftruncate(fd, off_t{15} << 40), 0);
        ::close(fd);
        EXPECT_EQ(OpenWithSpareMemory(path, rlim_t{64} << 20), c.opens);
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, HugeSparseFile,
                         ::testing::Values(HugeSparseCase{"SoundDirectory", 0, S_OK},
                                           HugeSparseCase{"DirectoryFarInsideTheHole", 0x7FFFFFF0, STG_E_DOCFILECORRUPT},
                                           HugeSparseCase{"DirectoryAtTheLastNumberedSector", 0xFFFFFFF9, STG_E_DOCFILECORRUPT}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file claiming 15 TiB whose table is listed through sectors appended to
// it, every table sector they list marked free: each listing sector stands
// for a thousand times its bytes of free links. Opened (header check, then
// tables) in memory bounded by what the file holds, and a sound one reads
// exactly as libgsf reads the file before the sectors were appended.
struct FreeListsCase {
    const char* name;
    unsigned sectorShift; // 9: the system's writer's file, 12: a version-4 file of another writer
    std::uint32_t lists;
    bool soundDirectory;
};

void PrintTo(const FreeListsCase& c, std::ostream* os) { *os << c.name; }

class FreeTableSectorsListed : public ::testing::TestWithParam<FreeListsCase> {};

TEST_P(FreeTableSectorsListed, CostWhatTheFileHolds)
{
    const FreeListsCase c = GetParam();
    beacon::testing::InFreshProcess([c] {
        beacon::testing::TempDir dir;
        const std::vector<Element> elements = {{"1", ElementKind::Storage}, {"1/Logbook", ElementKind::Stream, 9000}, {"Coding", ElementKind::Stream, 300}};
        const std::string original = dir.File("original.kjf"), path = dir.File("lists.kjf");
        if (c.sectorShift == 9) {
            ASSERT_EQ(WriteElements(original, elements), S_OK);
        } else {
            FileShape shape;
            shape.sectorShift = c.sectorShift;
            const std::vector<std::uint8_t> bytes = HandMadeFile(elements, shape);
            std::ofstream(original, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        std::ofstream(path, std::ios::binary) << beacon::testing::ReadFile(original);
        ASSERT_TRUE(beacon::testing::AppendFreeTableLists(path, c.lists, off_t{15} << 40));
        if (!c.soundDirectory) {
            const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            PutAt(fd, 0x30, 0x7FFFFFF0); // the directory far inside the hole
            ::close(fd);
        }
        EXPECT_EQ(OpenWithSpareMemory(path, rlim_t{64} << 20), c.soundDirectory ? S_OK : STG_E_DOCFILECORRUPT);
        if (!c.soundDirectory) return;
        CompoundFileReader reader;
        ASSERT_EQ(reader.Open(path, Sharing::Exclusive), S_OK);
        EXPECT_EQ(OurReading(reader), GsfReading(original));
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, FreeTableSectorsListed,
                         ::testing::Values(FreeListsCase{"Version4SoundFile", 12, 1024, true},
                                           FreeListsCase{"Version4NoSoundDirectory", 12, 1024, false},
                                           FreeListsCase{"SystemWritersSoundFile", 9, 8192, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace platform::storage::testing
