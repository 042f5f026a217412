#include "platform/db/DatabaseHold.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <random>
#include <thread>
#include <vector>

#include "platform/db/DbError.h"
#include "platform/sys/NeverDestroyed.h"
#include "platform/sys/ThisWorkstation.h"

namespace platform::db {

namespace {

// How often a holder shows it is alive: what another workstation's message
// tells as its last sign of life. Nothing is decided on it.
constexpr std::chrono::seconds kKeepAliveEvery{30};

std::string newToken()
{
    std::random_device device;
    std::string token;
    char hex[9];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(device()));
        token += hex;
    }
    return token;
}

std::string utcText(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm {};
    char text[32] = "?";
    if (::gmtime_r(&t, &tm)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return text;
}

// The record at `path`: its text, or ENOENT when there is none, or another errno.
int readRecord(const std::filesystem::path& path, std::string& text, std::int64_t* changedUtc = nullptr)
{
    text.clear();
    // Never waits for a writer: a pipe or device put in its place is refused, not read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISREG(st.st_mode) || st.st_mode == 0 ? errno : EINVAL;
        ::close(fd);
        return err ? err : EIO;
    }
    if (changedUtc) *changedUtc = st.st_mtime;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return err;
        }
        if (n == 0 || text.size() > 65536) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return 0;
}

bool sameWorkstation(const HolderRecord& record, const platform::sys::Workstation& self)
{
    return !self.machineId.empty() && record.machineId == self.machineId && record.workstation == self.name;
}

// Whether the process that made `record`, of this workstation, has ended:
// its boot is over, or no process of this boot is the one it names. A
// record of this very process is one an earlier hold could not remove: the
// claim runs with the lock file's flock had, which no other hold of this
// process has meanwhile.
bool holderEnded(const HolderRecord& record, const platform::sys::Workstation& self)
{
    if (!self.bootId.empty() && !record.bootId.empty() && record.bootId != self.bootId) return true;
    if (record.bootId != self.bootId) return false; // a boot that cannot be told apart
    const auto start = platform::sys::ProcessStartTicks(record.pid);
    return !start || *start != record.processStart || record.pid == static_cast<int>(::getpid());
}

// Removes the record at `path` only if it is still the one marked `token`:
// it is moved aside first, so a record made meanwhile by another is never
// removed in its place, and put back when the one moved is not ours.
bool removeIfMarked(const std::filesystem::path& path, const std::string& token)
{
    const std::string aside = path.string() + ".gone-" + newToken();
    if (::rename(path.c_str(), aside.c_str()) != 0) return errno == ENOENT;
    std::string text, fault;
    const auto moved = readRecord(aside, text) == 0 ? HolderRecord::parse(text, fault) : std::nullopt;
    if (moved && moved->token == token) return ::unlink(aside.c_str()) == 0 || errno == ENOENT;
    // Another's record: back in its place unless yet another is there now
    // (then the one moved aside is lost to its holder, which stops writing).
    (void)::link(aside.c_str(), path.c_str());
    ::unlink(aside.c_str());
    return false;
}

// A holder's last sign of life: when its record last changed, as the share
// tells it, and never before the holder took the database (a client may
// answer from attributes it kept of an earlier record of the same name).
std::int64_t lastSignOf(const HolderRecord& record, std::int64_t changedUtc)
{
    return std::max(record.sinceUtc, changedUtc);
}

std::string describe(const HolderRecord& record, std::int64_t lastSignUtc, bool thisWorkstation)
{
    return (thisWorkstation ? "process " + std::to_string(record.pid) + " of this workstation"
                            : "workstation '" + record.workstation + "' (process " + std::to_string(record.pid) + ")") +
           " since " + utcText(record.sinceUtc) + ", last sign of life " + utcText(lastSignUtc);
}

[[noreturn]] void refuse(const std::string& text)
{
    throw DbError(kErrEngine, text, "Connection::Open", SQLITE_BUSY);
}

// When this process started in its boot: read once per process.
std::uint64_t ownStartTicks()
{
    static std::mutex mutex;
    static int pid = 0;
    static std::uint64_t ticks = 0;
    std::lock_guard lock(mutex);
    if (pid != static_cast<int>(::getpid())) {
        pid = static_cast<int>(::getpid());
        ticks = platform::sys::ProcessStartTicks(pid).value_or(0);
    }
    return ticks;
}

} // namespace

// The one thread of the process that keeps the records of its holds alive;
// started with the first hold, it lives as long as the process.
class DatabaseHold::Keeper {
public:
    static Keeper& instance()
    {
        static platform::sys::NeverDestroyed<Keeper> keeper;
        return keeper.get();
    }
    void add(DatabaseHold* hold)
    {
        std::lock_guard lock(mutex_);
        holds_.push_back(hold);
        if (!started_) std::thread([this] { run(); }).detach();
        started_ = true;
    }
    // Once it returns, the keeper no longer touches `hold`.
    void remove(DatabaseHold* hold)
    {
        std::lock_guard lock(mutex_);
        holds_.erase(std::remove(holds_.begin(), holds_.end(), hold), holds_.end());
    }

private:
    [[noreturn]] void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait_for(lock, kKeepAliveEvery);
            for (DatabaseHold* hold : holds_)
                if (hold->stillOurs()) ::utimensat(AT_FDCWD, hold->recordPath_.c_str(), nullptr, 0);
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<DatabaseHold*> holds_;
    bool started_ = false;
};

DatabaseHold::Finding DatabaseHold::inspect(const std::filesystem::path& lockFile)
{
    Finding finding;
    finding.recordPath = HolderRecord::pathBeside(lockFile);
    std::string text;
    const int err = readRecord(finding.recordPath, text, &finding.lastSignUtc);
    struct stat st {};
    if (err != 0 && ::lstat(finding.recordPath.c_str(), &st) != 0) {
        // No record: whether one could be made tells whether the folder can keep it.
        const std::string probe = finding.recordPath.string() + ".probe-" + newToken();
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            finding.holder = Holder::CannotTell;
            finding.cause = std::strerror(errno);
        } else {
            ::close(fd);
            ::unlink(probe.c_str());
        }
        return finding;
    }
    if (err != 0) {
        finding.holder = Holder::Unreadable;
        finding.cause = std::strerror(err);
        return finding;
    }
    const auto record = HolderRecord::parse(text, finding.cause);
    if (!record) {
        finding.holder = Holder::Unreadable;
        return finding;
    }
    finding.record = *record;
    finding.lastSignUtc = lastSignOf(*record, finding.lastSignUtc);
    finding.holder = sameWorkstation(*record, platform::sys::ThisWorkstation()) ? Holder::ThisWorkstation
                                                                                : Holder::AnotherWorkstation;
    return finding;
}

std::shared_ptr<DatabaseHold> DatabaseHold::claim(const std::filesystem::path& lockFile)
{
    const std::filesystem::path path = HolderRecord::pathBeside(lockFile);
    const platform::sys::Workstation self = platform::sys::ThisWorkstation();
    HolderRecord mine;
    mine.workstation = self.name;
    mine.machineId = self.machineId;
    mine.bootId = self.bootId;
    mine.pid = static_cast<int>(::getpid());
    mine.processStart = ownStartTicks();
    mine.sinceUtc = static_cast<std::int64_t>(std::time(nullptr));
    mine.token = newToken();
    const std::string text = mine.text();
    std::string settled;
    // A record settled gives one more try; a second one there at once is another's claim.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            const int err = errno;
            if (::close(fd) == 0 && written) {
                std::shared_ptr<DatabaseHold> hold(new DatabaseHold(path, mine.token));
                hold->settled_ = settled;
                Keeper::instance().add(hold.get());
                return hold;
            }
            ::unlink(path.c_str());
            refuse("The record '" + path.string() + "' of the workstation that holds the database could not be written" +
                   (written ? "." : ": " + std::string(std::strerror(err))) +
                   " Whether another workstation holds the database cannot be told.");
        }
        if (errno != EEXIST)
            refuse("The folder of '" + lockFile.string() +
                   "' cannot keep the record of the workstation that holds the database (" + std::strerror(errno) +
                   "): whether another workstation holds it cannot be told.");
        std::string found, fault;
        std::int64_t lastSign = 0;
        const int err = readRecord(path, found, &lastSign);
        if (err == ENOENT) continue; // let go meanwhile
        const auto record = err == 0 ? HolderRecord::parse(found, fault) : std::nullopt;
        if (!record)
            refuse("The record '" + path.string() + "' of the workstation that holds the database cannot be read (" +
                   (err ? std::string(std::strerror(err)) : fault) + "): whether another workstation holds it cannot be told.");
        lastSign = lastSignOf(*record, lastSign);
        const bool ours = sameWorkstation(*record, self);
        if (!ours || !holderEnded(*record, self) || attempt > 0)
            refuse("The database is held by " + describe(*record, lastSign, ours) + " ('" + path.string() + "').");
        if (!removeIfMarked(path, record->token))
            refuse("The record '" + path.string() + "' of " + describe(*record, lastSign, true) +
                   ", which has ended, could not be removed.");
        settled = "Removed the record of " + describe(*record, lastSign, true) + ", which ended without letting go";
    }
    refuse("The database is held by another program ('" + path.string() + "').");
}

DatabaseHold::DatabaseHold(std::filesystem::path recordPath, std::string token)
    : recordPath_(std::move(recordPath)), token_(std::move(token))
{
}

DatabaseHold::~DatabaseHold() { release(); }

void DatabaseHold::release()
{
    Keeper::instance().remove(this);
    bool removeRecord = false;
    {
        std::lock_guard lock(mutex_);
        if (released_) return;
        released_ = true;
        removeRecord = !lost_;
    }
    if (removeRecord) (void)removeIfMarked(recordPath_, token_);
}

bool DatabaseHold::stillOurs()
{
    std::lock_guard lock(mutex_);
    if (lost_ || released_) return false;
    std::string text, fault;
    const int err = readRecord(recordPath_, text);
    // A share that cannot be read now tells nothing: no write until it can.
    unreadable_ = err == ENOENT ? 0 : err;
    if (unreadable_ != 0) return false;
    const auto record = err == 0 ? HolderRecord::parse(text, fault) : std::nullopt;
    if (!record || record->token != token_) lost_ = true;
    return !lost_;
}

bool DatabaseHold::lost()
{
    std::lock_guard lock(mutex_);
    return lost_;
}

int DatabaseHold::unreadable()
{
    std::lock_guard lock(mutex_);
    return lost_ ? 0 : unreadable_;
}

} // namespace platform::db
