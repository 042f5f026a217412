#pragma once
// Runs a piece of a test in a forked process of its own, for what must not
// touch the test's process (limits, refused calls, a hold never let go):
// the piece tells its outcome as text, which comes back here. Header only.
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <string>

namespace beacon::testing {

// What `body`, run in a child process, told: its text, or what it threw;
// a child that ended otherwise than by returning adds its status.
inline std::string ToldByAChild(const std::function<std::string()>& body)
{
    int out[2];
    if (::pipe(out) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        std::string told;
        try {
            told = body();
        } catch (const std::exception& e) {
            told = e.what();
        }
        (void)!::write(out[1], told.data(), told.size());
        ::_exit(0);
    }
    ::close(out[1]);
    std::string told;
    char buffer[512];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) told.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) told += " (ended with status " + std::to_string(status) + ")";
    return told;
}

} // namespace beacon::testing
