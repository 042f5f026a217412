#include "platform/legacydb/src/HomeFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace platform::legacydb {

namespace fs = std::filesystem;

namespace {

std::string KindOf(const struct stat& info)
{
    if (S_ISREG(info.st_mode)) return {};
    if (S_ISLNK(info.st_mode)) return "a symbolic link";
    if (S_ISDIR(info.st_mode)) return "a folder";
    if (S_ISFIFO(info.st_mode)) return "a pipe";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
    return "a special file";
}

} // namespace

HomeFolder::HomeFolder(const std::string& home, const std::string& relative)
{
    fd_ = ::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        why_ = home + ": " + std::strerror(errno);
        return;
    }
    fs::path reached(home);
    for (const auto& part : fs::path(relative)) {
        const std::string step = part.string();
        if (step.empty() || step == ".") continue;
        reached /= step;
        struct stat info {};
        const int next = step == ".."
                             ? -1
                             : ::openat(fd_, step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            if (step == "..")
                why_ = reached.string() + " reaches out of its folder";
            else if (::fstatat(fd_, step.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
                why_ = reached.string() + " is " + (S_ISDIR(info.st_mode) ? std::string(std::strerror(errno))
                                                                            : KindOf(info) + ", not a folder");
            else
                why_ = reached.string() + ": " + std::strerror(errno);
            ::close(fd_);
            fd_ = -1;
            return;
        }
        ::close(fd_);
        fd_ = next;
    }
}

HomeFolder::~HomeFolder()
{
    if (fd_ >= 0) ::close(fd_);
}

bool HomeFolder::Place(const std::string& home, const std::string& path, std::string& folder, std::string& name)
{
    const fs::path relative = fs::path(path).lexically_normal().lexically_relative(fs::path(home).lexically_normal());
    if (relative.empty() || !relative.has_filename()) return false;
    for (const auto& part : relative)
        if (part == ".." || part == ".") return false;
    folder = relative.parent_path().string();
    name = relative.filename().string();
    return true;
}

std::string HomeFolder::NotRegular(const std::string& name, bool& exists) const
{
    struct stat info {};
    exists = ::fstatat(fd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists) return errno == ENOENT ? std::string() : std::string(std::strerror(errno));
    return KindOf(info);
}

bool HomeFolder::Rename(const std::string& from, const std::string& to) const
{
    return ::renameat(fd_, from.c_str(), fd_, to.c_str()) == 0;
}

bool HomeFolder::Remove(const std::string& name) const { return ::unlinkat(fd_, name.c_str(), 0) == 0; }

} // namespace platform::legacydb
