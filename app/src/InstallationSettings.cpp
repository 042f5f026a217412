#include "app/InstallationSettings.h"

#include "platform/registry/Hive.h"
#include "platform/sys/Files.h"
#include "platform/sys/UserFolders.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Runs the installer's registry steps on `root` with its hives in `hives`
// (the rest of the environment as this process has it).
bool RunInstaller(const std::string& root, const std::string& hives, std::string& why)
{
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
    const std::string hivesSetting = "BEACON_REGISTRY_DIR=" + hives;
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "BEACON_REGISTRY_DIR=", 20) != 0) environment.push_back(*variable);
    environment.push_back(const_cast<char*>(hivesSetting.c_str()));
    environment.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, installer.c_str(), &actions, nullptr, argv, environment.data());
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
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
    why = said.empty()
              ? "the installer " + installer + " ended with " +
                    (WIFEXITED(status) ? "code " + std::to_string(WEXITSTATUS(status)) : std::string("a signal"))
              : said;
    return false;
}

} // namespace

bool WriteInstallationSettings(std::string& why)
{
    why.clear();
    const std::string root = platform::sys::InstallationRoot();
    const std::string hive = platform::registry::HiveFilePath(platform::registry::Hive::Machine);
    if (root.empty() || hive.empty()) {
        why = "no installation folder (HOME is unset and the user has none)";
        return false;
    }
    // The installer writes its steps one after the other: it writes them in
    // a folder of its own beside the hive, whose new file then takes the
    // hive's place whole. A start cut meanwhile leaves no hive in part, only
    // this folder, which the next start makes afresh.
    const std::string beside = hive + ".anew";
    std::error_code ignored;
    std::filesystem::remove_all(beside, ignored);
    if (const DWORD error = platform::sys::CreateDirectories(beside)) {
        why = "the folder " + beside + " cannot be made: " + platform::sys::Win32ErrorText(error);
        return false;
    }
    const std::string written = beside + "/" + std::filesystem::path(hive).filename().string();
    bool placed = RunInstaller(root, beside, why);
    if (placed) {
        if (const DWORD error = platform::sys::MoveFile(written, hive)) {
            why = "the registry file " + written + " cannot take the place of " + hive + ": " +
                  platform::sys::Win32ErrorText(error);
            placed = false;
        } else if (const DWORD synced = platform::sys::SyncDirectoryOf(hive)) {
            // In place, but a power cut may still take it back: told, and the next start writes it again.
            why =
                "the registry file " + hive + " is not yet on disk for good: " + platform::sys::Win32ErrorText(synced);
            placed = false;
        }
    }
    std::filesystem::remove_all(beside, ignored);
    return placed;
}
