// A paused child's points: the go the parent gives reaches the point it is
// meant for, whichever threads of the child wait.
#include "testing/PausedProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// Whether thread `tid` of this process is blocked in a read.
bool BlockedInRead(pid_t tid)
{
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long call = -1;
    return file >> call && call == SYS_read;
}

void WaitUntilBlockedInRead(const std::atomic<pid_t>& tid)
{
    while (tid == 0 || !BlockedInRead(tid)) std::this_thread::yield();
}

} // namespace

// Two threads of the child wait at their points, the second one to get
// there already in its read when the first is let go: the go the parent
// gives reaches the point it lets go, and only that one.
TEST(PausedProcess, AGoReachesOnlyThePointItLetsGo)
{
    int said[2], bothWait[2];
    ASSERT_EQ(::pipe(said), 0);
    ASSERT_EQ(::pipe(bothWait), 0);
    beacon::testing::PausedProcess child([&](const std::function<void()>& pause) {
        std::atomic<pid_t> other = 0;
        const std::atomic<pid_t> mainThread = static_cast<pid_t>(::syscall(SYS_gettid));
        std::thread first([&] {
            other = static_cast<pid_t>(::syscall(SYS_gettid));
            pause();
            if (::write(said[1], "o", 1) != 1) ::_exit(4);
        });
        // Both wait in their reads before the parent lets one go.
        std::thread watcher([&] {
            WaitUntilBlockedInRead(other);
            WaitUntilBlockedInRead(mainThread);
            if (::write(bothWait[1], "w", 1) != 1) ::_exit(4);
        });
        WaitUntilBlockedInRead(other);
        pause();
        const bool told = ::write(said[1], "m", 1) == 1;
        first.join();
        watcher.join();
        return told ? 0 : 4;
    });
    ASSERT_TRUE(child.Paused()); // the other thread
    ASSERT_TRUE(child.Paused()); // the main thread
    char c = 0;
    ASSERT_EQ(::read(bothWait[0], &c, 1), 1);
    child.Continue();
    ASSERT_EQ(::read(said[0], &c, 1), 1);
    EXPECT_EQ(c, 'm') << "the go for the main thread's point woke the other thread's";
    EXPECT_EQ(child.Resume(), 0);
    ASSERT_EQ(::read(said[0], &c, 1), 1);
    EXPECT_EQ(c, 'o');
    for (int fd : {said[0], said[1], bothWait[0], bothWait[1]}) ::close(fd);
}
