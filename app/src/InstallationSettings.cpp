#include "app/InstallationSettings.h"

#include "platform/sys/UserFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

bool WriteInstallationSettings(std::string& why)
{
    why.clear();
    const std::string root = platform::sys::InstallationRoot();
    if (root.empty()) {
        why = "no installation folder (HOME is unset and the user has none)";
        return false;
    }
    const std::string installer = root + "/Bin/VelInstall";
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        why = std::string("the installer cannot be started: ") + std::strerror(errno);
        return false;
    }
    // The installer's failures come on its error output; what it did goes nowhere.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    std::string registryOnly = "--registry", folder = root, program = installer;
    char* argv[] = {program.data(), registryOnly.data(), folder.data(), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, installer.c_str(), &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (spawned != 0) {
        ::close(output[0]);
        why = "the installer " + installer + " cannot be started: " + std::strerror(spawned);
        return false;
    }
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            said.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    }
    ::close(output[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
    why = said.empty() ? "the installer " + installer + " ended with " +
                             (WIFEXITED(status) ? "code " + std::to_string(WEXITSTATUS(status)) : std::string("a signal"))
                       : said;
    return false;
}
