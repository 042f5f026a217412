#pragma once
// A child process running a body that may stop at points of its own choice
// (`pause()`), telling the parent it got there; the parent then kills it
// with SIGKILL, so nothing of it runs after, or lets it go on. For tests of
// what a process killed part way leaves behind.
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace beacon::testing {

class PausedProcess {
public:
    // `body(pause)` runs in the child; its answer is the child's exit code.
    explicit PausedProcess(const std::function<int(const std::function<void()>& pause)>& body)
    {
        int ready[2], resume[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(resume), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(resume[1]);
            const auto pause = [&] {
                const char here = 'h';
                char go = 0;
                if (::write(ready[1], &here, 1) != 1 || ::read(resume[0], &go, 1) != 1) ::_exit(2);
            };
            ::_exit(body(pause));
        }
        ::close(ready[1]);
        ::close(resume[0]);
        readyFd_ = ready[0];
        resumeFd_ = resume[1];
    }

    ~PausedProcess()
    {
        if (pid_ > 0) Kill();
        ::close(readyFd_);
        ::close(resumeFd_);
    }

    PausedProcess(const PausedProcess&) = delete;
    PausedProcess& operator=(const PausedProcess&) = delete;

    // Waits until the child pauses; false when it ended without pausing.
    bool Paused()
    {
        char c = 0;
        return ::read(readyFd_, &c, 1) == 1;
    }

    pid_t Pid() const { return pid_; }

    void Kill()
    {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    // Lets the child go on without waiting for it.
    void Continue()
    {
        const char go = 'g';
        EXPECT_EQ(::write(resumeFd_, &go, 1), 1);
    }

    // Lets the child go on and answers its exit code (-1 when it did not exit).
    int Resume()
    {
        Continue();
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int readyFd_ = -1;
    int resumeFd_ = -1;
};

} // namespace beacon::testing
