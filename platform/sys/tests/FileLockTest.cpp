// The exclusive lock file of several-step changes: who waits for it, and that
// a child forked while it is held keeps no one out once its holder lets go.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "platform/sys/FileLock.h"
#include "testing/TempDir.h"

namespace platform::sys {
namespace {

// Whether another open of `path` could take the lock now.
bool FreeForOthers(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

TEST(ExclusiveFileLock, IsHeldWhileItLivesAndFreeAfter)
{
    beacon::testing::TempDir dir;
    const std::string path = dir.File("step.lock");
    {
        ExclusiveFileLock lock(path);
        ASSERT_EQ(lock.Error(), static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_FALSE(FreeForOthers(path));
    }
    EXPECT_TRUE(FreeForOthers(path));
}

TEST(ExclusiveFileLock, AChildForkedWhileItIsHeldKeepsNoOneOut)
{
    beacon::testing::TempDir dir;
    const std::string path = dir.File("step.lock");
    auto lock = std::make_unique<ExclusiveFileLock>(path);
    ASSERT_EQ(lock->Error(), static_cast<DWORD>(ERROR_SUCCESS));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::pause(); // holds the inherited open file until killed
        ::_exit(0);
    }
    lock.reset();
    EXPECT_TRUE(FreeForOthers(path)) << "the child's copy of the file still holds the lock";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST(ExclusiveFileLock, ALinkAtItsPlaceIsRefused)
{
    beacon::testing::TempDir dir;
    const std::string path = dir.File("step.lock");
    std::filesystem::create_symlink(dir.File("elsewhere"), path);
    ExclusiveFileLock lock(path);
    EXPECT_NE(lock.Error(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(std::filesystem::exists(dir.File("elsewhere")));
}

} // namespace
} // namespace platform::sys
