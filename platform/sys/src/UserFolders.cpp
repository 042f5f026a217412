/*
 * Finds the user's home, installation and configuration folders. An absolute path in the
 * environment wins; otherwise the path is built on the home folder, which itself falls back to the
 * password database. An empty string means that no folder was found.
 */
#include "platform/sys/UserFolders.h"

#include <pwd.h>
#include <cerrno>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform::sys {

namespace {

// The variable's value when it is an absolute path, else empty.
std::string AbsoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string HomeFromPasswordDatabase()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // ERANGE means the buffer is too small, so it doubles until the entry fits or it has reached 1
    // MiB.
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    // The entry's strings live in the local buffer, so the path is returned as a string of its
    // own.
    if (!found || !found->pw_dir || found->pw_dir[0] != '/') return {};
    return found->pw_dir;
}

} // namespace

std::string HomeFolder()
{
    std::string home = AbsoluteFromEnvironment("HOME");
    return home.empty() ? HomeFromPasswordDatabase() : home;
}

std::string InstallationRoot()
{
    if (std::string root = AbsoluteFromEnvironment("BEACON_ROOT"); !root.empty()) return root;
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.local/share/beacon";
}

std::string ConfigFolder()
{
    if (std::string config = AbsoluteFromEnvironment("XDG_CONFIG_HOME"); !config.empty()) return config;
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.config";
}

} // namespace platform::sys
