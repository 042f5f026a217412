// The exclusive lock file of several-step changes: who waits for it, how long,
// and that a child forked while it is held keeps no one out once its holder
// lets go.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <memory>

#include "platform/sys/FileLock.h"
#include "testing/PausedProcess.h"
#include "testing/ScopedEnv.h"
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

// A body for another process: takes the lock on `path`, pauses holding it
// and, let go on, holds it `holdMs` more milliseconds (for good when negative,
// as a process stopped in a debugger does).
std::function<int(const std::function<void()>&)> Holding(const std::string& path, int holdMs)
{
    return [path, holdMs](const std::function<void()>& pause) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 1;
        pause();
        if (holdMs < 0) ::pause();
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        return 0;
    };
}

struct WaitCase {
    const char* name;
    int holdMs;  // how long the other process holds it; < 0: stopped for good
    int waitMs;  // how long this one waits
    DWORD error; // what the wait ends with
};

class ExclusiveFileLockWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(ExclusiveFileLockWait, EndsWithTheLockOrAfterItsBound)
{
    const WaitCase& c = GetParam();
    beacon::testing::TempDir dir;
    const std::string path = dir.File("step.lock");
    beacon::testing::PausedProcess holder(Holding(path, c.holdMs));
    ASSERT_TRUE(holder.Paused());
    holder.Continue();
    ExclusiveFileLock lock(path, c.waitMs);
    EXPECT_EQ(lock.Error(), c.error);
    if (c.error == ERROR_LOCK_VIOLATION) {
        EXPECT_EQ(ExclusiveFileLock::HeldText(path),
                  "the lock file " + path + " is held by process " + std::to_string(holder.Pid()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Holders, ExclusiveFileLockWait,
    ::testing::Values(WaitCase{"LetsGoWithinTheWait", 50, 5000, ERROR_SUCCESS},
                      WaitCase{"StoppedWhileHolding", -1, 200, ERROR_LOCK_VIOLATION},
                      WaitCase{"HoldsLongerThanTheWait", 3000, 100, ERROR_LOCK_VIOLATION},
                      WaitCase{"NoWaitAtAll", -1, 0, ERROR_LOCK_VIOLATION}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExclusiveFileLock, TheEnvironmentSetsTheDefaultWait)
{
    struct Case {
        const char* value; // nullptr: unset
        int waitMs;
    };
    for (const Case& c : {Case{nullptr, 10'000}, Case{"250", 250}, Case{"0", 0}, Case{"-5", 10'000},
                          Case{"2s", 10'000}, Case{"", 10'000}}) {
        beacon::testing::ScopedEnv env("BEACON_LOCK_WAIT_MS", c.value);
        EXPECT_EQ(ExclusiveFileLock::DefaultWaitMs(), c.waitMs) << (c.value ? c.value : "unset");
    }
}

TEST(ExclusiveFileLock, ALockNoOneHoldsIsNamedWithoutAHolder)
{
    beacon::testing::TempDir dir;
    const std::string path = dir.File("step.lock");
    { ExclusiveFileLock lock(path); }
    EXPECT_EQ(ExclusiveFileLock::HeldText(path), "the lock file " + path + " is held");
}

} // namespace
} // namespace platform::sys
