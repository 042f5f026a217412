#include "platform/sys/StepNote.h"

#include "platform/sys/Files.h"
#include "platform/sys/UserFolders.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace platform::sys {

namespace {

constexpr const char* kHead = "Beacon step note 1";
constexpr const char* kEnd = "end";
constexpr const char* kNoted = ".note";
// A note while it is written: it names nothing made yet.
constexpr const char* kWriting = ".writing";
constexpr std::size_t kTokenDigits = 16;

DWORD LastError() { return Win32ErrorFromErrno(errno); }

std::string Token()
{
    unsigned char bytes[kTokenDigits / 2] = {};
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

bool IsToken(const std::string& text)
{
    return text.size() == kTokenDigits && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// A path on one line: '%' and a line break written as "%25" and "%0A".
std::string Escaped(const std::string& path)
{
    std::string text;
    for (char c : path) {
        if (c == '%')
            text += "%25";
        else if (c == '\n')
            text += "%0A";
        else
            text += c;
    }
    return text;
}

bool Unescaped(const std::string& text, std::string& path)
{
    path.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            path += text[i];
            continue;
        }
        const std::string code = text.substr(i + 1, 2);
        if (code == "25")
            path += '%';
        else if (code == "0A")
            path += '\n';
        else
            return false;
        i += 2;
    }
    return !path.empty() && path.front() == '/';
}

std::string Absolute(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

// Syncs the folder holding `path`. Not asked of the file seam: the note and
// the tidying after a step are no part of what the step is told, and a
// sweep of faults over a step's calls counts the step's own.
DWORD SyncFolderOf(const std::string& path)
{
    const int fd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return LastError();
    const DWORD error = ::fsync(fd) == 0 ? ERROR_SUCCESS : LastError();
    ::close(fd);
    return error;
}

DWORD WriteAllTo(int fd, const std::string& data)
{
    std::size_t at = 0;
    while (at < data.size()) {
        const ssize_t n = ::write(fd, data.data() + at, data.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return LastError();
        at += static_cast<std::size_t>(n);
    }
    return ERROR_SUCCESS;
}

// FNV-1a over a note's lines before its sum: a path altered by damage
// names nothing.
std::string Sum(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

// What a whole note names; false for one cut short or damaged.
struct Named {
    std::vector<std::string> files, folders;
};

bool ReadNote(int fd, const std::string& kind, Named& named)
{
    std::string data;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || data.size() > (1u << 20)) return false;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    // "...\nsum <16 hex digits>\nend\n": the sum covers all before it.
    const std::string tail = std::string("\n") + kEnd + "\n";
    const std::size_t sumAt = data.rfind("\nsum ");
    if (!data.ends_with(tail) || sumAt == std::string::npos || sumAt + 5 + 16 + tail.size() != data.size() ||
        data.compare(sumAt + 5, 16, Sum(data.substr(0, sumAt + 1))) != 0)
        return false;
    data.resize(sumAt + 1);
    std::istringstream lines(data);
    std::string line;
    if (!std::getline(lines, line) || line != kHead) return false;
    if (!std::getline(lines, line) || line != "kind " + kind) return false;
    while (std::getline(lines, line)) {
        std::string path;
        if (line.starts_with("file ") && Unescaped(line.substr(5), path))
            named.files.push_back(path);
        else if (line.starts_with("folder ") && Unescaped(line.substr(7), path))
            named.folders.push_back(path);
        else
            return false;
    }
    return true;
}

// Removes what one noted name holds, when it is what the step made; true
// when nothing of it is left to wait for (removed, gone, or never the
// step's), false when the note must stay for another try.
bool RemoveNamed(const std::string& path, bool folder, StepNote::Cleared& cleared)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            cleared.left.push_back(path + ": " + Win32ErrorText(LastError()));
            return false;
        }
        // Gone (for good once its folder is synced), unless its folder is
        // away (a stick taken out): then it may come back.
        if (DirectoryExists(DirectoryOf(path)) && SyncFolderOf(path) == ERROR_SUCCESS) return true;
        cleared.left.push_back(path + ": its folder is not there");
        return false;
    }
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) {
        // Something else took the name since: it is not the step's.
        cleared.left.push_back(path + ": not what the step made, left as it is");
        return true;
    }
    std::error_code ec;
    if (folder)
        std::filesystem::remove_all(path, ec);
    else if (::unlink(path.c_str()) != 0)
        ec = std::error_code(errno, std::generic_category());
    if (ec) {
        cleared.left.push_back(path + ": " + ec.message());
        return false;
    }
    if (const DWORD synced = SyncFolderOf(path)) {
        cleared.left.push_back(path + ": its removal could not be synced: " + Win32ErrorText(synced));
        return false;
    }
    cleared.removed.push_back(path);
    return true;
}

} // namespace

StepNote::~StepNote()
{
    if (fd_ >= 0) ::close(fd_);
}

StepNote::StepNote(StepNote&& other) noexcept
    : path_(std::move(other.path_)), named_(std::move(other.named_)), fd_(std::exchange(other.fd_, -1))
{}

StepNote& StepNote::operator=(StepNote&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        path_ = std::move(other.path_);
        named_ = std::move(other.named_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

DWORD StepNote::Begin(const std::string& notes, const std::string& kind, const std::vector<std::string>& files,
                      const std::vector<std::string>& folders)
{
    if (fd_ >= 0) return ERROR_INVALID_FUNCTION;
    if (notes.empty() || kind.empty() || kind.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") != std::string::npos)
        return ERROR_INVALID_PARAMETER;
    if (const DWORD made = CreateDirectories(notes)) return made;
    std::string text = std::string(kHead) + "\nkind " + kind + "\n";
    for (const std::string& file : files) text += "file " + Escaped(Absolute(file)) + "\n";
    for (const std::string& folder : folders) text += "folder " + Escaped(Absolute(folder)) + "\n";
    text += "sum " + Sum(text) + "\n" + kEnd + "\n";
    // Written under a name of its own, locked from its making; a ClearLeft
    // that takes it first (a moment between the making and the lock)
    // removes it, and the next name is tried.
    DWORD error = ERROR_SUCCESS;
    for (int tries = 0; tries < 3; ++tries) {
        const std::string base = notes + "/" + kind + "-" + Token();
        const std::string writing = base + kWriting, noted = base + kNoted;
        const int fd = ::open(writing.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            error = LastError();
            if (errno == EEXIST) continue;
            return error;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            error = ERROR_LOCK_VIOLATION;
            continue;
        }
        error = WriteAllTo(fd, text);
        if (!error && ::fsync(fd) != 0) error = LastError();
        if (!error && ::rename(writing.c_str(), noted.c_str()) != 0) {
            error = LastError();
            if (errno == ENOENT) { // taken by a ClearLeft
                ::close(fd);
                continue;
            }
        }
        if (!error) error = SyncFolderOf(noted);
        if (error) {
            ::unlink(noted.c_str());
            ::unlink(writing.c_str());
            ::close(fd);
            return error;
        }
        path_ = noted;
        fd_ = fd;
        named_ = files;
        named_.insert(named_.end(), folders.begin(), folders.end());
        return ERROR_SUCCESS;
    }
    return error;
}

DWORD StepNote::EndIfGone()
{
    for (const std::string& named : named_) {
        struct stat st {};
        if (::lstat(named.c_str(), &st) == 0 || errno != ENOENT) {
            *this = StepNote();
            return ERROR_ALREADY_EXISTS;
        }
    }
    return End();
}

DWORD StepNote::End()
{
    if (fd_ < 0) return ERROR_SUCCESS;
    // What was removed or renamed there lasts before the note goes; else the
    // note stays for ClearLeft.
    DWORD error = ERROR_SUCCESS;
    // (A folder that is not there holds nothing the step made.)
    for (const std::string& named : named_)
        if (!error && DirectoryExists(DirectoryOf(Absolute(named)))) error = SyncFolderOf(Absolute(named));
    if (!error && ::unlink(path_.c_str()) != 0) error = LastError();
    if (!error) error = SyncFolderOf(path_);
    ::close(fd_);
    fd_ = -1;
    named_.clear();
    return error;
}

StepNote::Cleared StepNote::ClearLeft(const std::string& notes, const std::string& kind)
{
    Cleared cleared;
    const std::string head = kind + "-";
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(notes.c_str())) {
        while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    for (const std::string& name : names) {
        if (!name.starts_with(head)) continue;
        const std::string rest = name.substr(head.size());
        const bool writing = rest.ends_with(kWriting);
        const std::string tail = writing ? kWriting : kNoted;
        if (!rest.ends_with(tail) || !IsToken(rest.substr(0, rest.size() - tail.size()))) continue;
        const std::string path = notes + "/" + name;
        // Never waits on what only looks like a note (a pipe, a device).
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {};
        // A step that runs holds its lock.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        Named named;
        bool settled = true;
        if (!writing && ReadNote(fd, kind, named)) {
            for (const std::string& file : named.files) settled = RemoveNamed(file, false, cleared) && settled;
            for (const std::string& folder : named.folders) settled = RemoveNamed(folder, true, cleared) && settled;
        } else if (!writing) {
            cleared.left.push_back(path + ": a note that cannot be read whole; what it may name is left as it is");
        }
        // The note goes with its lock held: no step takes it meanwhile. Should
        // its removal not last, it comes back naming what is gone.
        if (settled && ::unlink(path.c_str()) == 0) (void)SyncFolderOf(path);
        ::close(fd);
    }
    return cleared;
}

std::string StepNote::UserNotesFolder()
{
    const char* registry = std::getenv("BEACON_REGISTRY_DIR");
    if (registry && *registry) return std::string(registry) + "/Steps";
    const std::string config = ConfigFolder();
    return config.empty() ? std::string() : config + "/beacon/Steps";
}

std::string StepNote::TemporaryBeside(const std::string& target, const std::string& tag)
{
    return DirectoryOf(Absolute(target)) + "/." + tag + "-" + Token() + ".tmp";
}

} // namespace platform::sys
