#pragma once
// Runs a piece of a test in a forked process as another account of the
// computer (the test runs as the superuser), so that the kernel answers its
// file calls as it answers that account's. Header only.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace beacon::testing {

// The exit status of `act` (0 to 99), run as `uid` of `groups` (the first its
// own); 100 where the account could not be taken, 101 where the child did
// not end by exiting.
template <class Act>
int AsAccount(uid_t uid, const std::vector<gid_t>& groups, Act&& act)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(groups[0]) != 0 || ::setuid(uid) != 0)
            ::_exit(100);
        ::_exit(act());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 101;
    return WEXITSTATUS(status);
}

} // namespace beacon::testing
