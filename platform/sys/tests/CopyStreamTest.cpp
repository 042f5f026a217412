// Copies stream their content: byte-identical across many pieces, bounded in
// memory whatever the file's size, and a write that fails part-way leaves no
// target (nor any temporary file) behind.
#include "platform/sys/Files.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::sys;
using beacon::testing::TempDir;

namespace {

// Bytes that differ from piece to piece, so a piece out of place shows.
std::string Pattern(std::size_t size)
{
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + i / c_copyChunkBytes) & 0xFF);
    return data;
}

std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Runs `body` in a child process and gives its exit code, or -1 when it did
// not exit normally (killed by a signal, such as an abort after a failed
// allocation).
template <class Body>
int InChild(Body&& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The process's address-space size in bytes, from /proc/self/status.
std::size_t AddressSpaceBytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmSize:") {
            std::size_t kb = 0;
            status >> kb;
            return kb * 1024;
        }
    }
    return 0;
}

} // namespace

TEST(CopyStream, AFileOfManyPiecesArrivesByteIdentical)
{
    TempDir dir;
    const std::string content = Pattern(3 * c_copyChunkBytes + 123);
    const std::string from = dir.WriteFile("from", content);
    const std::string to = dir.WriteFile("to", "old");
    ASSERT_EQ(CopyFile(from, to, false), ERROR_SUCCESS);
    EXPECT_TRUE(beacon::testing::ReadFile(to) == content);
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"from", "to"}));
}

TEST(CopyStream, AWriteFailingPartWayLeavesNoTargetBehind)
{
    struct Case {
        const char* name;
        bool targetExists;
    };
    for (const Case c : {Case{"new target", false}, Case{"replaced target", true}}) {
        TempDir dir;
        const std::string from = dir.WriteFile("from", Pattern(4 * c_copyChunkBytes));
        const std::string to = dir.File("to");
        if (c.targetExists) dir.WriteFile("to", "old");
        // The file-size limit makes a write fail after a piece and a half.
        const int result = InChild([&] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{c_copyChunkBytes * 3 / 2, c_copyChunkBytes * 3 / 2};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 100;
            return static_cast<int>(CopyFile(from, to, false));
        });
        EXPECT_EQ(result, static_cast<int>(ERROR_GEN_FAILURE)) << c.name;
        if (c.targetExists) {
            EXPECT_EQ(beacon::testing::ReadFile(to), "old") << c.name;
            EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"from", "to"})) << c.name;
        } else {
            EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"from"})) << c.name;
        }
    }
}

// A file far larger than the memory the copy may use still copies: with the
// address space limited to a little above what the process has, reading the
// whole file at once would fail.
TEST(CopyStream, MemoryStaysBoundedWhateverTheFileSize)
{
    TempDir dir;
    constexpr off_t c_sourceBytes = 64 << 20;
    const std::string from = dir.File("from");
    const std::string to = dir.File("to");
    {
        std::ofstream create(from);
    }
    ASSERT_EQ(::truncate(from.c_str(), c_sourceBytes), 0); // sparse: takes no disk
    const int result = InChild([&] {
        const rlim_t bytes = AddressSpaceBytes() + (16 << 20);
        const rlimit limit{bytes, bytes};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) return 100;
        return static_cast<int>(CopyFile(from, to, false));
    });
    EXPECT_EQ(result, static_cast<int>(ERROR_SUCCESS));
    EXPECT_EQ(std::filesystem::file_size(to), static_cast<std::uintmax_t>(c_sourceBytes));
}
