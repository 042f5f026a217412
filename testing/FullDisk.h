#pragma once
// A real full disk under a folder, for a step run in a child process: the
// folder's files are put on a small file system of their own (tmpfs, in a
// mount namespace of the child's, so that nothing else sees it), which is
// then filled, so that every write there fails with ENOSPC as on a full
// disk, while files can still be made, renamed and removed; with
// `noFreeFiles` no file can be made there either. Making the mount needs
// the right to (root in the test's container); without it the child ends
// with kNoMounts and the test skips. Header only.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace beacon::testing {

inline constexpr int kNoMounts = 77;

// Runs `step` (returning a process exit code) in a child with `folder` on a
// full disk; answers the child's exit code, or -1 where it did not end so.
template <class Step>
int RunOnAFullDisk(const std::string& folder, bool noFreeFiles, Step&& step)
{
    namespace fs = std::filesystem;
    const std::string aside = folder + ".before-full-disk";
    const pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(kNoMounts);
        std::uintmax_t bytes = 0, files = 0;
        fs::copy(folder, aside, fs::copy_options::recursive);
        for (const auto& entry : fs::directory_iterator(aside)) {
            bytes += entry.is_regular_file() ? entry.file_size() : 0;
            ++files;
        }
        // Room for what is there and a little more, which a filler then
        // takes; with noFreeFiles, inodes for the folder, its files and the
        // filler only.
        std::string options = "size=" + std::to_string(bytes + (1u << 20));
        if (noFreeFiles) options += ",nr_inodes=" + std::to_string(files + 2);
        if (::mount("beacon-full-disk", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) ::_exit(kNoMounts);
        fs::copy(aside, folder, fs::copy_options::recursive);
        const int filler = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        static const char block[65536] = {};
        while (filler >= 0 && ::write(filler, block, sizeof block) > 0) {
        }
        if (filler >= 0) ::close(filler);
        ::_exit(step());
    }
    int status = 0;
    const bool ended = ::waitpid(child, &status, 0) == child && WIFEXITED(status);
    std::error_code ignored;
    fs::remove_all(aside, ignored);
    return ended ? WEXITSTATUS(status) : -1;
}

} // namespace beacon::testing
