#include "app/InstallationSettings.h"

#include "platform/registry/Hive.h"
#include "platform/sys/Files.h"
#include "platform/sys/StepNote.h"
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

constexpr const char* kNoteKind = "installation-settings";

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

// Removes the installer's folder: what it left there (its hives' lock
// files), each removal asked of the file seam and made last, then the
// folder, its parent synced. A cut meanwhile leaves the folder, noted;
// false when it is not gone for good (the note then stays for the next
// start).
bool RemoveWritingFolder(const std::string& beside)
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(beside, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) platform::sys::DeleteFile(it->path().string());
    if (platform::sys::SyncDirectoryOf(beside + "/.") != ERROR_SUCCESS) return false;
    std::filesystem::remove_all(beside, ec);
    return !ec && platform::sys::SyncDirectoryOf(beside) == ERROR_SUCCESS;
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
    // hive's place whole. The folder is noted before it is made
    // (platform::sys::StepNote): a start cut meanwhile leaves no hive in
    // part, only this folder, which the next start removes. A folder of
    // that name that no start noted is not ours: an empty one goes, any
    // other stays and is told.
    const std::string beside = hive + ".anew";
    RemoveLeftByCutInstallationSettings();
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::symlink_status(beside, ignored)) &&
        !(std::filesystem::is_directory(std::filesystem::symlink_status(beside, ignored)) &&
          std::filesystem::remove(beside, ignored))) {
        why = "the folder " + beside + " is in the way; it is left as it is";
        return false;
    }
    platform::sys::StepNote note;
    note.Begin(platform::sys::StepNote::UserNotesFolder(), kNoteKind, {}, {beside});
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
    if (RemoveWritingFolder(beside)) note.End();
    return placed;
}

void RemoveLeftByCutInstallationSettings()
{
    platform::sys::StepNote::ClearLeft(platform::sys::StepNote::UserNotesFolder(), kNoteKind);
}
