#include "app/patient/ClaimOwner.h"

#include "platform/registry/Hive.h"
#include "platform/sys/FileLock.h"
#include "platform/sys/Files.h"
#include "platform/sys/WinError.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr std::size_t kTokenLength = 16;

bool IsToken(const std::string& token)
{
    return token.size() == kTokenLength && token.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The file of an owner not yet put in place: "<token>.new".
bool IsUnnamed(const std::string& name)
{
    return name.size() == kTokenLength + 4 && IsToken(name.substr(0, kTokenLength)) &&
           name.compare(kTokenLength, 4, ".new") == 0;
}

// The process's start time in clock ticks since boot, as /proc gives it: with
// the process id it names the process, though its id is used again later.
std::string StartTime()
{
    std::string stat;
    if (platform::sys::ReadWholeFile("/proc/self/stat", stat) != ERROR_SUCCESS) return "?";
    std::size_t at = stat.rfind(')');
    // Field 22; fields 3 on follow the command's closing parenthesis.
    for (int field = 2; field < 22 && at != std::string::npos; ++field) at = stat.find(' ', at + 1);
    if (at == std::string::npos) return "?";
    return stat.substr(at + 1, stat.find(' ', at + 1) - at - 1);
}

} // namespace

ClaimOwner::~ClaimOwner()
{
    if (fd_ < 0) return;
    if (static_cast<int>(::getpid()) == pid_) {
        ::unlink((Folder() + "/" + token_).c_str());
        ::flock(fd_, LOCK_UN);
    }
    ::close(fd_);
}

std::string ClaimOwner::Folder()
{
    return platform::registry::HiveFilePath(platform::registry::Hive::Machine) + ".autoimport.owners";
}

const std::string& ClaimOwner::Token(DWORD& error)
{
    error = ERROR_SUCCESS;
    if (!token_.empty()) return token_;
    const std::string folder = Folder();
    struct stat info {};
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        error = platform::sys::Win32ErrorFromErrno(errno);
        return token_;
    }
    // A link put in its place would lead the owners' files anywhere.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = ERROR_ACCESS_DENIED;
        return token_;
    }
    unsigned char random[kTokenLength / 2];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        error = platform::sys::Win32ErrorFromErrno(errno);
        return token_;
    }
    std::string token;
    for (unsigned char byte : random) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        token += hex;
    }
    // Owners make their files, and sweep the folder, one at a time: an
    // unnamed file found then was left by an owner killed while making it.
    const platform::sys::ExclusiveFileLock one(folder + "/lock");
    if (one.Error() != ERROR_SUCCESS) {
        error = one.Error();
        return token_;
    }
    // Locked under a name no one looks at, then put in place: an owner's
    // file is never seen unlocked while its owner runs.
    const std::string path = folder + "/" + token, making = path + ".new";
    const int fd = ::open(making.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = platform::sys::Win32ErrorFromErrno(errno);
        return token_;
    }
    const std::string who = std::to_string(::getpid()) + " " + StartTime() + "\n";
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::write(fd, who.data(), who.size()) < 0 ||
        ::rename(making.c_str(), path.c_str()) != 0) {
        error = platform::sys::Win32ErrorFromErrno(errno);
        ::unlink(making.c_str());
        ::close(fd);
        return token_;
    }
    fd_ = fd;
    pid_ = static_cast<int>(::getpid());
    token_ = std::move(token);
    // The files of owners that ended without removing theirs (killed) go.
    if (DIR* listing = ::opendir(folder.c_str())) {
        std::vector<std::string> names, unnamed;
        while (const dirent* entry = ::readdir(listing))
            if (IsToken(entry->d_name) && entry->d_name != token_)
                names.emplace_back(entry->d_name);
            else if (IsUnnamed(entry->d_name))
                unnamed.emplace_back(entry->d_name);
        ::closedir(listing);
        for (const std::string& name : names) Running(name);
        for (const std::string& name : unnamed) ::unlink((folder + "/" + name).c_str());
    }
    return token_;
}

bool ClaimOwner::Running(const std::string& token)
{
    if (!IsToken(token)) return false;
    const std::string path = Folder() + "/" + token;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return errno != ENOENT;
    struct stat info {};
    bool running = true;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // Only a lock had proves its owner ended: the file goes with it.
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
            running = false;
            ::unlink(path.c_str());
            ::flock(fd, LOCK_UN);
        }
    }
    ::close(fd);
    return running;
}
