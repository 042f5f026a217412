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
#include "platform/storage/CompoundFileReader.h"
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

// A version-4 file of 1 GiB apparent size and a few megabytes on disk whose
// header counts an allocation table of nearly every sector, listed through
// sectors of their own; the table's sectors are holes.
void WriteSparseTableFile(const std::string& path)
{
    constexpr off_t sector = 4096;
    constexpr std::uint32_t sectors = 262144;
    constexpr std::uint32_t tableSectors = 250000;
    constexpr std::uint32_t listed = 109;
    constexpr std::uint32_t perList = sector / 4 - 1;
    constexpr std::uint32_t lists = (tableSectors - listed + perList - 1) / perList;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, sector + off_t{sectors} * sector), 0);
    const unsigned char signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    ASSERT_EQ(::pwrite(fd, signature, sizeof signature, 0), static_cast<ssize_t>(sizeof signature));
    unsigned char fields[2];
    PutLe(fields, 4, 2);
    ASSERT_EQ(::pwrite(fd, fields, 2, 0x1A), 2);
    PutLe(fields, 12, 2);
    ASSERT_EQ(::pwrite(fd, fields, 2, 0x1E), 2);
    PutLe(fields, 6, 2);
    ASSERT_EQ(::pwrite(fd, fields, 2, 0x20), 2);
    PutAt(fd, 0x2C, tableSectors);
    PutAt(fd, 0x30, tableSectors + lists); // the directory
    PutAt(fd, 0x38, 4096);
    PutAt(fd, 0x3C, c_end);
    PutAt(fd, 0x44, tableSectors);
    PutAt(fd, 0x48, lists);
    for (std::uint32_t i = 0; i < listed; ++i) PutAt(fd, 0x4C + 4 * i, i);
    for (std::uint32_t l = 0; l < lists; ++l) {
        const off_t at = sector + off_t{tableSectors + l} * sector;
        for (std::uint32_t i = 0; i < perList; ++i) {
            const std::uint32_t number = listed + l * perList + i;
            PutAt(fd, at + 4 * i, number < tableSectors ? number : c_none);
        }
        PutAt(fd, at + sector - 4, l + 1 < lists ? tableSectors + l + 1 : c_end);
    }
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

} // namespace
} // namespace platform::storage::testing
