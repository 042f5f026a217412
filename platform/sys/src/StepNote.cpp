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
#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <algorithm>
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
// The user's key, made once in the folder of notes: a step's token is
// sealed with it into the names the step makes, so that what this user's
// steps made is known by its name alone, wherever it lies.
constexpr const char* kKeyName = ".key";
constexpr std::size_t kKeyDigits = 32;
// Notes of a kind kept for places that are away (a stick out); beyond these
// the oldest is let go: notes of places that never come back do not pile up.
constexpr std::size_t kKeptAway = 16;

DWORD LastError() { return Win32ErrorFromErrno(errno); }

std::string RandomHex(std::size_t digits)
{
    unsigned char bytes[kKeyDigits / 2] = {};
    const std::size_t wanted = std::min(digits / 2, sizeof bytes);
    std::size_t got = 0;
    while (got < wanted) {
        const ssize_t n = ::getrandom(bytes + got, wanted - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < wanted; ++i) {
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 15];
    }
    return text;
}

std::string Token() { return RandomHex(kTokenDigits); }

bool IsHex(const std::string& text, std::size_t digits)
{
    return text.size() == digits && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

bool IsToken(const std::string& text) { return IsHex(text, kTokenDigits); }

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

std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The path with its folder as the file system names it now, links
// resolved: the note then names a place no link leads to, and a folder
// replaced by a link later is not followed. A folder not there yet keeps
// its path as written.
std::string Resolved(const std::string& path)
{
    const std::string absolute = Absolute(path);
    char* real = ::realpath(DirectoryOf(absolute).c_str(), nullptr);
    if (!real) return absolute;
    std::string folder(real);
    std::free(real);
    return (folder == "/" ? "" : folder) + "/" + NameOf(absolute);
}

DWORD SyncFd(int fd) { return ::fsync(fd) == 0 ? ERROR_SUCCESS : LastError(); }

// Syncs the folder holding `path`. Not asked of the file seam: the note and
// the tidying after a step are no part of what the step is told, and a
// sweep of faults over a step's calls counts the step's own.
DWORD SyncFolderOf(const std::string& path)
{
    const int fd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return LastError();
    const DWORD error = SyncFd(fd);
    ::close(fd);
    return error;
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Opens an absolute folder one name at a time, never through a link: a
// folder replaced by a link since it was noted is not reached (ELOOP or
// ENOTDIR), one that is not there gives ENOENT.
int OpenFolderWithoutLinks(const std::string& folder)
{
    int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::size_t at = 0;
    while (fd >= 0 && at < folder.size()) {
        const std::size_t next = std::min(folder.find('/', at), folder.size());
        const std::string name = folder.substr(at, next - at);
        at = next + 1;
        if (name.empty() || name == ".") continue;
        const int inner = name == ".." ? (errno = ELOOP, -1)
                                       : ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int saved = errno;
        ::close(fd);
        errno = saved;
        fd = inner;
    }
    return fd;
}

// Where a step wrote, as found now: there; away (not there, or empty, as
// the mount point of a stick taken out is, or unreadable); or reached only
// through a link, which is not the place the step wrote.
enum class Place { There, Away, Linked };

using OpenFolder = std::unique_ptr<DIR, int (*)(DIR*)>;

// `open` is the folder opened when there, and `names` what it holds.
// `followed`: the folder is opened as the step that asks writes to it,
// through any link.
Place PlaceOf(const std::string& folder, OpenFolder& open, std::vector<std::string>& names, bool followed = false)
{
    const int fd = followed ? ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : OpenFolderWithoutLinks(folder);
    if (fd < 0) return errno == ELOOP || errno == ENOTDIR ? Place::Linked : Place::Away;
    OpenFolder dir(::fdopendir(fd), ::closedir);
    if (!dir) {
        ::close(fd);
        return Place::Away;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    if (names.empty()) return Place::Away;
    open = std::move(dir);
    return Place::There;
}

Place PlaceOf(const std::string& folder, int& fd)
{
    OpenFolder open(nullptr, ::closedir);
    std::vector<std::string> names;
    const Place place = PlaceOf(folder, open, names);
    fd = place == Place::There ? ::dup(::dirfd(open.get())) : -1;
    return place;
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

// The user's key as the folder of notes keeps it; made there first when
// `make` (written whole and synced once, never replaced). Empty without one.
std::string ReadOrMakeKey(const std::string& notes, bool make)
{
    if (notes.empty()) return {};
    const std::string path = notes + "/" + kKeyName;
    for (int tries = 0; tries < 2; ++tries) {
        std::string key;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd >= 0) {
            char buffer[kKeyDigits + 2];
            ssize_t n;
            while ((n = ::read(fd, buffer, sizeof buffer)) < 0 && errno == EINTR) {}
            ::close(fd);
            if (n > 0) key.assign(buffer, static_cast<std::size_t>(n));
            if (key.ends_with('\n')) key.pop_back();
            return IsHex(key, kKeyDigits) ? key : std::string();
        }
        if (errno != ENOENT || !make || CreateDirectories(notes) != ERROR_SUCCESS) return {};
        // Written under a name of its own, then linked to the key's name:
        // two programs making it at once end with one key.
        const std::string writing = path + "-" + Token() + kWriting;
        const int out = ::open(writing.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (out < 0) return {};
        const bool written = WriteAllTo(out, RandomHex(kKeyDigits) + "\n") == ERROR_SUCCESS && ::fsync(out) == 0;
        ::close(out);
        const bool linked = written && (::link(writing.c_str(), path.c_str()) == 0 || errno == EEXIST);
        ::unlink(writing.c_str());
        if (!linked || SyncFolderOf(path) != ERROR_SUCCESS) return {};
    }
    return {};
}

// The key once read for a folder of notes: it is never replaced there.
std::string Key(const std::string& notes, bool make)
{
    static std::mutex mutex;
    static std::map<std::string, std::string> known;
    {
        std::lock_guard lock(mutex);
        if (const auto found = known.find(notes); found != known.end()) return found->second;
    }
    const std::string key = ReadOrMakeKey(notes, make);
    if (!key.empty()) {
        std::lock_guard lock(mutex);
        known.emplace(notes, key);
    }
    return key;
}

// The seal of a step's token under the user's key.
std::string Seal(const std::string& key, const std::string& kind, const std::string& token)
{
    return Sum(Sum(key + "\n" + kind + "\n" + token) + key);
}

// The token a name made by a step of `kind` of this user carries:
// ".<kind>-<token><seal>" and nothing or ".<anything>" after; empty for any
// other name (a look-alike of the clinic's, another user's step's).
std::string TokenOf(const std::string& name, const std::string& kind, const std::string& key)
{
    const std::string head = "." + kind + "-";
    if (key.empty() || !name.starts_with(head) || name.size() < head.size() + 2 * kTokenDigits) return {};
    const std::string token = name.substr(head.size(), kTokenDigits);
    const std::string seal = name.substr(head.size() + kTokenDigits, kTokenDigits);
    const std::string rest = name.substr(head.size() + 2 * kTokenDigits);
    if (!IsToken(token) || !IsToken(seal) || (!rest.empty() && rest.front() != '.')) return {};
    return seal == Seal(key, kind, token) ? token : std::string();
}

// The token every file of `files` carries, when each is named as a step of
// `kind` of this user names its files, with one token; else empty.
std::string MarkedToken(const std::vector<std::string>& files, const std::string& kind, const std::string& key)
{
    std::string token;
    for (const std::string& file : files) {
        const std::string carried = TokenOf(NameOf(file), kind, key);
        if (carried.empty() || (!token.empty() && carried != token)) return {};
        token = carried;
    }
    return token;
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

// Whether what a noted name held is gone for certain: not there in its
// folder, and the folder there (a stick's empty mount point is not).
bool Gone(const std::string& path)
{
    OpenFolder open(nullptr, ::closedir);
    std::vector<std::string> names;
    return PlaceOf(DirectoryOf(path), open, names, true) == Place::There &&
           std::find(names.begin(), names.end(), NameOf(path)) == names.end();
}

// Removes what one noted name holds, when it is what the step made; true
// when nothing of it is left to wait for (removed, gone, or never the
// step's), false when the note must stay for another try. A folder away is
// told only when `tellAway`.
bool RemoveNamed(const std::string& path, bool folder, StepNote::Cleared& cleared, bool tellAway)
{
    int fd = -1;
    const Place place = PlaceOf(DirectoryOf(path), fd);
    if (place == Place::Linked) {
        // A link took the place of a folder on the way since: what lies
        // behind it is not what the step made.
        cleared.left.push_back(path + ": reached through a link, left as it is");
        return true;
    }
    if (place == Place::Away) {
        // Not there, or empty as the mount point of a stick taken out is:
        // it may come back.
        if (tellAway) cleared.left.push_back(path + ": its folder is not there");
        return false;
    }
    Fd at(fd);
    const std::string name = NameOf(path);
    struct stat st {};
    if (::fstatat(at.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT && SyncFd(at.get()) == ERROR_SUCCESS) return true; // gone, for good once synced
        cleared.left.push_back(path + ": " + Win32ErrorText(LastError()));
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
    else if (::unlinkat(at.get(), name.c_str(), 0) != 0)
        ec = std::error_code(errno, std::generic_category());
    if (ec) {
        cleared.left.push_back(path + ": " + ec.message());
        return false;
    }
    if (const DWORD synced = SyncFd(at.get())) {
        cleared.left.push_back(path + ": its removal could not be synced: " + Win32ErrorText(synced));
        return false;
    }
    cleared.removed.push_back(path);
    return true;
}

// Whether the step whose note carries `token` still runs: its note is
// there and locked (by a step of this process or another).
bool Runs(const std::string& notes, const std::string& kind, const std::string& token)
{
    const int fd =
        ::open((notes + "/" + kind + "-" + token + kNoted).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

// A note of a step that named its files by its sealed token, held (locked)
// while its places are looked at.
struct SealedNote {
    std::string path, token;
    std::vector<std::string> files;
    int fd;
    timespec written;
    bool told; // that it waits for its folder (TellWaiting)
};

// A note that waits for a folder away (a stick taken out) is told once,
// not at every start and step: once told, it loses its write permission,
// which no step asks of a note it reads.
bool ToldWaiting(const struct stat& note) { return (note.st_mode & S_IWUSR) == 0; }
void TellWaiting(int fd, const struct stat& note) { (void)::fchmod(fd, note.st_mode & 07777 & ~mode_t{0222}); }

} // namespace

StepNote::~StepNote()
{
    if (fd_ >= 0) ::close(fd_);
}

StepNote::StepNote(StepNote&& other) noexcept
    : path_(std::move(other.path_)), named_(std::move(other.named_)), fd_(std::exchange(other.fd_, -1)),
      sealed_(other.sealed_)
{}

StepNote& StepNote::operator=(StepNote&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        path_ = std::move(other.path_);
        named_ = std::move(other.named_);
        fd_ = std::exchange(other.fd_, -1);
        sealed_ = other.sealed_;
    }
    return *this;
}

DWORD StepNote::Begin(const std::string& notes, const std::string& kind, const std::vector<std::string>& files,
                      const std::vector<std::string>& folders, Lasting lasting)
{
    if (fd_ >= 0) return ERROR_INVALID_FUNCTION;
    if (notes.empty() || kind.empty() || kind.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") != std::string::npos)
        return ERROR_INVALID_PARAMETER;
    if (const DWORD made = CreateDirectories(notes)) return made;
    // Files named by TemporaryBeside carry the note's token: the note takes
    // it as its name.
    const std::string sealedToken = folders.empty() && !files.empty() ? MarkedToken(files, kind, Key(notes, false)) : "";
    const bool sealed = !sealedToken.empty();
    std::vector<std::string> resolvedFiles, resolvedFolders;
    std::string text = std::string(kHead) + "\nkind " + kind + "\n";
    for (const std::string& file : files) {
        resolvedFiles.push_back(Resolved(file));
        text += "file " + Escaped(resolvedFiles.back()) + "\n";
    }
    for (const std::string& folder : folders) {
        resolvedFolders.push_back(Resolved(folder));
        text += "folder " + Escaped(resolvedFolders.back()) + "\n";
    }
    text += "sum " + Sum(text) + "\n" + kEnd + "\n";
    // A note that names fixed names is all that tells the step's files from
    // others: it lasts before anything named is made. One whose files carry
    // a sealed token only helps the next start find their place: unless
    // asked to last, it is not synced (a cut that loses it leaves files the
    // next step of the kind there knows by their names).
    if (sealed)
        return BeginSealed(notes + "/" + kind + "-" + sealedToken + kNoted, text, resolvedFiles,
                           lasting == Lasting::PowerCut);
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
        sealed_ = false;
        named_ = resolvedFiles;
        named_.insert(named_.end(), resolvedFolders.begin(), resolvedFolders.end());
        return ERROR_SUCCESS;
    }
    return error;
}

DWORD StepNote::BeginSealed(const std::string& noted, const std::string& text, const std::vector<std::string>& files,
                            bool synced)
{
    // Made under its name and locked before anything is written to it: a
    // ClearLeft that takes it first (a moment between the making and the
    // lock) finds it empty and removes it, and it is made again.
    DWORD error = ERROR_LOCK_VIOLATION;
    for (int tries = 0; tries < 3 && error == ERROR_LOCK_VIOLATION; ++tries) {
        const int fd = ::open(noted.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return LastError();
        struct stat st {};
        error = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0
                    ? ERROR_SUCCESS
                    : ERROR_LOCK_VIOLATION;
        if (!error) error = WriteAllTo(fd, text);
        if (!error && synced && ::fsync(fd) != 0) error = LastError();
        if (!error && synced) error = SyncFolderOf(noted);
        if (!error) {
            path_ = noted;
            fd_ = fd;
            sealed_ = true;
            named_ = files;
            return ERROR_SUCCESS;
        }
        if (error != ERROR_LOCK_VIOLATION) ::unlink(noted.c_str());
        ::close(fd);
    }
    return error;
}

DWORD StepNote::EndIfGone()
{
    for (const std::string& named : named_)
        if (!Gone(named)) {
            *this = StepNote();
            return ERROR_ALREADY_EXISTS;
        }
    return End();
}

DWORD StepNote::End()
{
    if (fd_ < 0) return ERROR_SUCCESS;
    DWORD error = ERROR_SUCCESS;
    if (!sealed_) {
        // What was removed or renamed there lasts before the note goes, each
        // folder synced once; else the note stays for ClearLeft. A folder
        // that is not there holds nothing the step made. Files that carry a
        // sealed token need none of this: should one come back after a cut,
        // the next step of the kind there knows it by its name.
        std::set<std::string> synced;
        for (const std::string& named : named_) {
            const std::string folder = DirectoryOf(named);
            if (!error && synced.insert(folder).second && DirectoryExists(folder)) error = SyncFolderOf(named);
        }
    }
    if (!error && ::unlink(path_.c_str()) != 0) error = LastError();
    if (!error && !sealed_) error = SyncFolderOf(path_);
    ::close(fd_);
    fd_ = -1;
    named_.clear();
    return error;
}

StepNote::Cleared StepNote::ClearLeft(const std::string& notes, const std::string& kind, const std::string& place)
{
    Cleared cleared;
    const std::string head = kind + "-";
    const std::string key = Key(notes, false);
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(notes.c_str())) {
        while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    std::vector<SealedNote> sealed;
    for (const std::string& name : names) {
        if (!name.starts_with(head)) continue;
        const std::string rest = name.substr(head.size());
        const bool writing = rest.ends_with(kWriting);
        const std::string tail = writing ? kWriting : kNoted;
        const std::string token = rest.substr(0, rest.size() - std::min(rest.size(), tail.size()));
        if (!rest.ends_with(tail) || !IsToken(token)) continue;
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
            if (named.folders.empty() && !named.files.empty() && MarkedToken(named.files, kind, key) == token) {
                sealed.push_back({path, token, named.files, fd, st.st_mtim, ToldWaiting(st)});
                continue; // held while its places are looked at
            }
            const bool tell = !ToldWaiting(st);
            for (const std::string& file : named.files) settled = RemoveNamed(file, false, cleared, tell) && settled;
            for (const std::string& folder : named.folders) settled = RemoveNamed(folder, true, cleared, tell) && settled;
            if (!settled && tell) TellWaiting(fd, st);
        } else if (!writing) {
            cleared.left.push_back(path + ": a note that cannot be read whole; what it may name is left as it is");
        }
        // The note goes with its lock held: no step takes it meanwhile. Should
        // its removal not last, it comes back naming what is gone.
        if (settled && ::unlink(path.c_str()) == 0) (void)SyncFolderOf(path);
        ::close(fd);
    }

    // Files named by a sealed token are looked for in each place an ended
    // note names and in the place of the step that asks: a stick back at
    // another mount point, or a note a cut lost, is found there by the name.
    std::map<std::string, bool> places; // folder, and whether it is there
    for (const SealedNote& note : sealed)
        for (const std::string& file : note.files) places.emplace(DirectoryOf(file), false);
    const std::string asked = place.empty() ? std::string() : DirectoryOf(Absolute(place + "/x"));
    if (!asked.empty()) places.emplace(asked, false);
    std::set<std::string> held, found, stuck; // stuck: a file of the token that could not go
    for (const SealedNote& note : sealed) held.insert(note.token);
    for (auto& [folder, there] : places) {
        std::vector<std::string> inside;
        OpenFolder open(nullptr, ::closedir);
        there = PlaceOf(folder, open, inside, folder == asked) == Place::There;
        if (!there || key.empty()) continue;
        const int at = ::dirfd(open.get());
        for (const std::string& name : inside) {
            const std::string token = TokenOf(name, kind, key);
            if (token.empty() || (!held.contains(token) && Runs(notes, kind, token))) continue;
            const std::string path = (folder == "/" ? "" : folder) + "/" + name;
            struct stat st {};
            if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (!S_ISREG(st.st_mode)) {
                cleared.left.push_back(path + ": not what the step made, left as it is");
                continue;
            }
            if (::unlinkat(at, name.c_str(), 0) != 0) {
                cleared.left.push_back(path + ": " + Win32ErrorText(LastError()));
                stuck.insert(token); // a stick back write-protected: its note waits
                continue;
            }
            cleared.removed.push_back(path);
            found.insert(token);
        }
    }
    // A note goes once what it named was found, or each of its places is
    // there (nothing of it left); else it waits for its place, the newest
    // kKeptAway of them.
    std::vector<const SealedNote*> waiting;
    for (const SealedNote& note : sealed) {
        bool settled = found.contains(note.token) && !stuck.contains(note.token);
        if (!settled && !stuck.contains(note.token)) {
            settled = true;
            for (const std::string& file : note.files) settled = settled && places[DirectoryOf(file)];
        }
        if (settled)
            ::unlink(note.path.c_str());
        else
            waiting.push_back(&note);
    }
    std::sort(waiting.begin(), waiting.end(), [](const SealedNote* a, const SealedNote* b) {
        return a->written.tv_sec != b->written.tv_sec ? a->written.tv_sec > b->written.tv_sec
                                                      : a->written.tv_nsec > b->written.tv_nsec;
    });
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        const bool kept = i < kKeptAway;
        if (!kept) ::unlink(waiting[i]->path.c_str());
        if (kept && stuck.contains(waiting[i]->token)) continue; // told where it could not go
        if (kept && waiting[i]->told) continue;
        for (const std::string& file : waiting[i]->files)
            cleared.left.push_back(file + (kept ? ": its folder is not there"
                                                : ": its folder has not come back; no longer looked for"));
        if (kept) {
            struct stat st {};
            if (::fstat(waiting[i]->fd, &st) == 0) TellWaiting(waiting[i]->fd, st);
        }
    }
    for (const SealedNote& note : sealed) ::close(note.fd);
    return cleared;
}

std::string StepNote::UserNotesFolder()
{
    const char* registry = std::getenv("BEACON_REGISTRY_DIR");
    if (registry && *registry) return std::string(registry) + "/Steps";
    const std::string config = ConfigFolder();
    return config.empty() ? std::string() : config + "/beacon/Steps";
}

std::string StepNote::TemporaryBeside(const std::string& target, const std::string& tag, const std::string& notes)
{
    const std::string token = Token();
    const std::string key = Key(notes, true);
    return DirectoryOf(Absolute(target)) + "/." + tag + "-" + token + (key.empty() ? "" : Seal(key, tag, token)) +
           ".tmp";
}

} // namespace platform::sys
