/*
 * Deletes temporary files that an atomic write left beside its target when its writer ended early.
 * The writer's process number is read back out of each file name, then checked against /proc. A
 * file goes only when it is a regular file, has lain long enough and no process with that number
 * runs.
 */
#include "platform/sys/LeftFiles.h"

#include "platform/sys/Files.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform::sys {

namespace {

namespace fs = std::filesystem;

// What WriteFileAtomically puts between the target's name and its writer's number.
constexpr const char* kAtomicTag = ".tmp";

bool AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

} // namespace

unsigned long long ProcessStartTime(long pid)
{
    std::string stat;
    if (pid <= 0 || ReadWholeFile("/proc/" + std::to_string(pid) + "/stat", stat) != ERROR_SUCCESS) return 0;
    // The program name in parentheses may itself hold spaces or ')', so fields are counted from
    // the last ')'.
    std::istringstream rest(stat.substr(std::min(stat.size(), stat.rfind(')') + 1)));
    std::string field;
    // The first field after the name is number 3, the state; number 22 is the start time in clock
    // ticks since boot.
    for (int i = 3; i <= 22 && rest >> field; ++i) {
        if (i == 3 && field == "Z") return 0; // ended, only not yet reaped
        if (i == 22) return std::strtoull(field.c_str(), nullptr, 10);
    }
    return 0;
}

bool ProcessRunning(long pid, unsigned long long start)
{
    // If even this process has no readable entry, /proc tells nothing, and every process counts as
    // running so that nothing is deleted.
    static const bool seen = ProcessStartTime(static_cast<long>(::getpid())) != 0;
    if (!seen) return true;
    const unsigned long long now = ProcessStartTime(pid);
    // A number can be reused: a different start time means the process asked about has ended. A
    // start of 0 accepts whichever process has the number.
    return now != 0 && (start == 0 || now == start);
}

long ProcessNumberIn(const std::string& digits)
{
    // Nine digits fit even a 32-bit long; longer text gives 0, which callers take as no writer.
    return AllDigits(digits) && digits.size() <= 9 ? std::strtol(digits.c_str(), nullptr, 10) : 0;
}

bool LeftByEndedWriter(const std::string& path, long writer, std::chrono::seconds lain)
{
    struct stat info {};
    if (writer <= 0 || ::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(info.st_mtime) < lain)
        return false;
    return !ProcessRunning(writer);
}

long AtomicWriteTemporaryWriter(const std::string& targetName, const std::string& name)
{
    const std::string head = targetName + kAtomicTag;
    if (name.size() <= head.size() || name.compare(0, head.size(), head) != 0) return 0;
    const std::string tail = name.substr(head.size());
    const std::size_t underscore = tail.find('_');
    // For target "a.txt", "a.txt.tmp123_4" gives 123, while "a.txt.tmp123" gives 0.
    if (underscore == std::string::npos || !AllDigits(tail.substr(underscore + 1))) return 0;
    return ProcessNumberIn(tail.substr(0, underscore));
}

void RemoveLeftTemporaries(const std::string& target, std::chrono::seconds lain)
{
    const fs::path path(target);
    const std::string targetName = path.filename().string();
    std::error_code ec;
    // A target without a folder part is looked for in the current folder; a listing error ends the
    // scan quietly.
    for (fs::directory_iterator it(path.parent_path().empty() ? fs::path(".") : path.parent_path(), ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const long writer = AtomicWriteTemporaryWriter(targetName, name);
        if (writer && LeftByEndedWriter(it->path().string(), writer, lain)) ::unlink(it->path().c_str());
    }
}

} // namespace platform::sys
