#include "platform/db/DatabaseHold.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <map>
#include <thread>
#include <vector>

#include "platform/db/DbError.h"
#include "platform/db/src/HolderFiles.h"
#include "platform/db/src/WaitBudget.h"
#include "platform/sys/NeverDestroyed.h"
#include "platform/sys/ThisWorkstation.h"

namespace platform::db {

using namespace detail;

namespace {

// How often a holder shows it is alive: what another workstation's message
// tells as its last sign of life. Nothing is decided on it.
constexpr std::chrono::seconds kKeepAliveEvery{30};

std::string utcText(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm {};
    char text[32] = "?";
    if (::gmtime_r(&t, &tm)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return text;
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

// A maker named by a file's name (HolderRecord::nameMark) of this
// workstation's, with its name filled in; nothing for another's.
std::optional<HolderRecord> ofThisWorkstation(std::optional<HolderRecord> maker, const platform::sys::Workstation& self)
{
    if (!maker || self.machineId.empty() || maker->machineId != self.machineId) return std::nullopt;
    // A copy made from the same image has this machine's identity under a name of its own.
    if (!maker->workstationMark.empty() && maker->workstationMark != HolderRecord::workstationMarkOf(self.name))
        return std::nullopt;
    maker->workstation = self.name;
    return maker;
}

// Who made the record without content at `path` (makerOf), where it is
// this workstation's, with its name filled in; nothing for another's.
std::optional<HolderRecord> madeHereBy(const std::filesystem::path& path, const struct stat& info,
                                       const platform::sys::Workstation& self)
{
    return ofThisWorkstation(makerOf(path, info,
                                     [&](const HolderRecord& maker) {
                                         const auto here = ofThisWorkstation(maker, self);
                                         return here && holderEnded(*here, self);
                                     }),
                             self);
}

// The record without content at `path` as the name that marks its maker
// holds it whole: one made in place keeps the name it was first made
// under, written whole unless the disk had no room, beside it until the
// record holds its content. What tells another workstation who holds the
// database; nothing where no such name holds it.
std::optional<HolderRecord> wholeUnderItsFirstName(const std::filesystem::path& path, const struct stat& info)
{
    const auto maker = makerOf(path, info, [](const HolderRecord&) { return false; });
    if (!maker) return std::nullopt;
    const std::size_t prefix = path.filename().string().size() + std::strlen(kMadeInfix);
    for (const std::string& name : namesBeside(path, kMadeInfix)) {
        const auto named = HolderRecord::fromNameMark(std::string_view(name).substr(prefix));
        std::string text, fault;
        if (!named || named->token != maker->token || readRecord(path.parent_path() / name, text) != 0) continue;
        auto record = HolderRecord::parse(text, fault);
        if (record && record->token == maker->token && record->machineId == maker->machineId) return record;
    }
    return std::nullopt;
}

// A holder's last sign of life: when its record last changed, as the share
// tells it, and never before the holder took the database (a client may
// answer from attributes it kept of an earlier record of the same name).
// Where the share tells when the record was made (`bornUtc`), that is when
// the holder took the database, on the same clock as its last sign of life:
// the holder's own clock may be ahead of the share's or behind it.
std::int64_t lastSignOf(HolderRecord& record, std::int64_t changedUtc, std::int64_t bornUtc)
{
    if (record.sinceUtc != 0 && bornUtc > 0) record.sinceUtc = bornUtc;
    return std::max(record.sinceUtc, changedUtc);
}

std::string describe(const HolderRecord& record, std::int64_t lastSignUtc, bool thisWorkstation)
{
    // A record made on a full disk tells no time of its own.
    const std::string since = record.sinceUtc != 0 ? " since " + utcText(record.sinceUtc) : " (a record made on a full disk)";
    return (thisWorkstation ? "process " + std::to_string(record.pid) + " of this workstation"
                            : "workstation '" + record.workstation + "' (process " + std::to_string(record.pid) + ")") +
           since + ", last sign of life " + utcText(lastSignUtc);
}

// The clock moments are measured by (DatabaseHold::useClock).
std::atomic<DatabaseHold::SteadyNow> clockInUse{nullptr};

std::atomic<std::uint64_t> looks{0};
std::atomic<DatabaseHold::LookFault> lookFault{nullptr};

std::chrono::steady_clock::time_point steadyNow()
{
    const DatabaseHold::SteadyNow now = clockInUse.load();
    return now ? now() : std::chrono::steady_clock::now();
}

// How a release waits before it tries again (DatabaseHold::useSleep).
std::atomic<DatabaseHold::Sleep> sleepInUse{nullptr};

void sleepFor(std::chrono::steady_clock::duration pause)
{
    if (const DatabaseHold::Sleep sleep = sleepInUse.load())
        sleep(pause);
    else
        std::this_thread::sleep_for(pause);
}

// The refusals of this process's last claims, by lock file.
std::mutex refusalsMutex;
std::map<std::string, DatabaseHold::Finding>& refusals()
{
    static platform::sys::NeverDestroyed<std::map<std::string, DatabaseHold::Finding>> map;
    return map.get();
}

[[noreturn]] void refuse(const std::filesystem::path& lockFile, DatabaseHold::Finding finding, const std::string& text)
{
    {
        std::lock_guard lock(refusalsMutex);
        refusals()[lockFile.string()] = std::move(finding);
    }
    throw DbError(kErrEngine, text, "Connection::Open", SQLITE_BUSY);
}

DatabaseHold::Finding found(DatabaseHold::Holder holder, const std::filesystem::path& path, std::string cause = {},
                            int error = 0)
{
    DatabaseHold::Finding finding;
    finding.holder = holder;
    finding.recordPath = path;
    finding.cause = std::move(cause);
    finding.error = error;
    return finding;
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

// Removes what ended claims and releases of this workstation left beside
// the record `path`: the names records were made under (a claim cut before
// it removed its own, a record made on a full disk whose holder ended) and
// records moved aside to be removed. Runs with the lock file's lock had and
// this claim's record made (its second name `keep` stays, and a record of
// its own `token` moved aside is another's look at it): another
// workstation's record is gone, so what it made or moved aside beside it
// is left too (a claim it makes meanwhile makes its name again). Without
// `othersToo` (no record of this claim's in place yet) only what this
// workstation left goes. Returns what it removed, described; empty when
// nothing.
std::string settleLeftovers(const std::filesystem::path& path, const platform::sys::Workstation& self,
                            const std::filesystem::path& keep, const std::string& token, bool othersToo = true)
{
    const std::filesystem::path folder = path.parent_path();
    const std::string base = path.filename().string();
    const std::size_t prefix = base.size() + std::strlen(kMadeInfix);
    // One look at the folder serves both kinds.
    std::vector<std::string> made, gone;
    for (std::string& name : namesBeside(path, ".")) {
        if (name.compare(base.size(), std::strlen(kMadeInfix), kMadeInfix) == 0)
            made.push_back(std::move(name));
        else if (name.compare(base.size(), std::strlen(kGoneInfix), kGoneInfix) == 0)
            gone.push_back(std::move(name));
    }
    std::vector<std::string> removed, others;
    std::vector<struct stat> endedFiles;
    // Whether every record being made here is one an ended process of this workstation left.
    bool onlyEndedMakers = true;
    for (const std::string& name : made) {
        const std::filesystem::path file = folder / name;
        const auto named = HolderRecord::fromNameMark(std::string_view(name).substr(prefix));
        const auto maker = ofThisWorkstation(named, self);
        if (file == keep) continue;
        onlyEndedMakers = onlyEndedMakers && maker && holderEnded(*maker, self);
        if (othersToo && named && !maker && removeFile(file)) others.push_back(name);
        if (!maker || !holderEnded(*maker, self)) continue;
        struct stat st {};
        if (::lstat(file.c_str(), &st) == 0) endedFiles.push_back(st);
        if (removeFile(file)) removed.push_back(name);
    }
    for (const std::string& name : gone) {
        const std::filesystem::path file = folder / name;
        std::string text, fault;
        struct stat st {};
        if (readRecord(file, text, nullptr, &st) != 0) continue;
        const auto record = HolderRecord::parse(text, fault);
        // One without content is the second name's, or one made in place (no
        // second name) whose maker is among those that left a name here.
        const bool ended = record ? sameWorkstation(*record, self) && holderEnded(*record, self)
                                  : std::any_of(endedFiles.begin(), endedFiles.end(),
                                                [&](const struct stat& kept) { return sameFile(kept, st); }) ||
                                        (st.st_nlink < 2 && !endedFiles.empty() && onlyEndedMakers);
        if (ended && removeFile(file)) removed.push_back(name);
        else if (othersToo && record && !sameWorkstation(*record, self) && record->token != token && removeFile(file))
            others.push_back(name);
    }
    if (removed.empty() && others.empty()) return {};
    // A removal that does not last is found again by the next claim.
    (void)syncFolderOf(path);
    const auto listed = [](const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
        return text;
    };
    std::string told;
    if (!removed.empty()) told = "removed " + listed(removed) + ", left beside it by processes of this workstation that ended";
    if (!others.empty())
        told += (told.empty() ? "" : "; ") + std::string("removed ") + listed(others) +
                ", left beside it by other workstations, whose record is gone";
    return told;
}

} // namespace

bool DatabaseHold::Finding::diskFull() const { return error == ENOSPC || error == EDQUOT; }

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
    const platform::sys::Workstation self = platform::sys::ThisWorkstation();
    std::string text;
    struct stat info {};
    std::int64_t born = 0;
    const int err = readRecord(finding.recordPath, text, &finding.lastSignUtc, &info, &born);
    struct stat st {};
    if (err != 0 && ::lstat(finding.recordPath.c_str(), &st) != 0) {
        // No record: whether one could be made tells whether the folder can keep it.
        HolderRecord probe;
        probe.workstation = self.name;
        probe.machineId = self.machineId;
        probe.bootId = self.bootId;
        probe.pid = static_cast<int>(::getpid());
        probe.processStart = ownStartTicks();
        probe.token = newToken();
        const std::string name = finding.recordPath.string() + kMadeInfix + probe.nameMark();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            finding.holder = Holder::CannotTell;
            finding.error = errno;
            finding.cause = std::strerror(finding.error);
        } else {
            ::close(fd);
            ::unlink(name.c_str());
        }
        return finding;
    }
    if (err != 0) {
        finding.holder = Holder::Unreadable;
        finding.error = err;
        finding.cause = std::strerror(err);
        return finding;
    }
    auto record = HolderRecord::parse(text, finding.cause);
    if (!record) {
        // Made by this workstation on a full disk, or cut while made in place: a name beside it tells.
        record = madeHereBy(finding.recordPath, info, self);
        if (!record) record = wholeUnderItsFirstName(finding.recordPath, info);
        if (!record) {
            finding.holder = Holder::Unreadable;
            return finding;
        }
        finding.cause.clear();
    }
    finding.record = *record;
    finding.lastSignUtc = lastSignOf(finding.record, finding.lastSignUtc, born);
    finding.holder = sameWorkstation(*record, self) ? Holder::ThisWorkstation : Holder::AnotherWorkstation;
    return finding;
}

std::optional<DatabaseHold::Finding> DatabaseHold::lastRefusal(const std::filesystem::path& lockFile)
{
    std::lock_guard lock(refusalsMutex);
    const auto it = refusals().find(lockFile.string());
    if (it == refusals().end()) return std::nullopt;
    return it->second;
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
    const mode_t mode = modeBeside(lockFile);
    std::string settled;
    // A record settled gives one more try; a second one there at once is another's claim.
    for (int attempt = 0; attempt < 2; ++attempt) {
        MadeRecord made = makeRecord(path, mine, mode);
        // A call of its own that failed (a share that did not answer once) is tried again, once.
        if (made.outcome == MadeRecord::Outcome::Failed) made = makeRecord(path, mine, mode);
        if (made.outcome == MadeRecord::Outcome::Placed) {
            std::shared_ptr<DatabaseHold> hold(new DatabaseHold(path, mine.token));
            hold->fileOfRecord_ = made.file;
            hold->madeAs_ = made.madeAs;
            hold->lastSure_ = steadyNow(); // made just now: a sure sign
            const std::string leftovers = settleLeftovers(path, self, made.madeAs, mine.token);
            hold->settled_ = settled.empty() ? leftovers
                                             : leftovers.empty() ? settled : settled + "; " + leftovers;
            {
                std::lock_guard lock(refusalsMutex);
                refusals().erase(lockFile.string());
            }
            Keeper::instance().add(hold.get());
            return hold;
        }
        const auto refuseMade = [&] {
            const std::string cause = std::strerror(made.error);
            refuse(lockFile, found(Holder::CannotTell, path, cause, made.error),
                   made.step == "made"
                       ? "The folder of '" + lockFile.string() +
                             "' cannot keep the record of the workstation that holds the database (" + cause +
                             "): whether another workstation holds it cannot be told."
                       : "The record '" + path.string() + "' of the workstation that holds the database could not be " +
                             made.step + ": " + cause + ". Whether another workstation holds the database cannot be told.");
        };
        // No room for a file of its own (a full stick without a free entry
        // in its folder): what an ended process of this workstation left may
        // be what takes it, and is settled first, its record before the
        // names beside it; then the claim tries again.
        const bool noRoom = made.outcome == MadeRecord::Outcome::Failed && attempt == 0 && made.step == "made" &&
                            (made.error == ENOSPC || made.error == EDQUOT);
        const auto settleNames = [&] {
            const std::string left = settleLeftovers(path, self, {}, mine.token, false);
            settled = settled.empty() ? left : left.empty() ? settled : settled + "; " + left;
        };
        if (made.outcome == MadeRecord::Outcome::Failed && !noRoom) refuseMade();
        std::string text, fault;
        std::int64_t lastSign = 0, born = 0;
        struct stat info {};
        const int err = readRecord(path, text, &lastSign, &info, &born);
        if (err == ENOENT) { // let go meanwhile
            if (noRoom) settleNames();
            continue;
        }
        auto record = err == 0 ? HolderRecord::parse(text, fault) : std::nullopt;
        const bool whole = record.has_value();
        // A record without content that this workstation made (on a full disk, or cut while made in
        // place): a name beside it tells.
        if (err == 0 && !record) record = madeHereBy(path, info, self);
        if (err == 0 && !record) record = wholeUnderItsFirstName(path, info);
        if (!record && noRoom) refuseMade();
        if (!record)
            refuse(lockFile, found(Holder::Unreadable, path, err ? std::string(std::strerror(err)) : fault, err),
                   "The record '" + path.string() + "' of the workstation that holds the database cannot be read (" +
                       (err ? std::string(std::strerror(err)) : fault) +
                       "): whether another workstation holds it cannot be told.");
        lastSign = lastSignOf(*record, lastSign, born);
        const bool ours = sameWorkstation(*record, self);
        if (noRoom && (!ours || !holderEnded(*record, self))) refuseMade();
        if (!ours || !holderEnded(*record, self) || attempt > 0) {
            Finding finding = found(ours ? Holder::ThisWorkstation : Holder::AnotherWorkstation, path);
            finding.record = *record;
            finding.lastSignUtc = lastSign;
            refuse(lockFile, finding,
                   "The database is held by " + describe(*record, lastSign, ours) + " ('" + path.string() + "').");
        }
        const int removed = removeIfOurs(path, [&](const std::filesystem::path& aside) {
            std::string movedText, movedFault;
            struct stat moved {};
            if (const int unread = readRecord(aside, movedText, nullptr, &moved)) return unread;
            if (!whole) {
                // A share that gives each name of a file its own inode (sshfs) tells it by the names that mark it.
                if (sameFile(moved, info)) return 0;
                const auto maker = movedText.empty() ? madeHereBy(path, moved, self) : std::nullopt;
                return maker && maker->token == record->token ? 0 : kNotOurs;
            }
            const auto movedRecord = HolderRecord::parse(movedText, movedFault);
            return movedRecord && movedRecord->token == record->token ? 0 : kNotOurs;
        });
        if (removed != 0) {
            const std::string cause = removed == kNotOurs ? "another took its place" : std::strerror(removed);
            refuse(lockFile, found(Holder::CannotTell, path, cause, removed == kNotOurs ? 0 : removed),
                   "The record '" + path.string() + "' of " + describe(*record, lastSign, true) +
                       ", which has ended, could not be removed (" + cause + ").");
        }
        settled = "Removed the record of " + describe(*record, lastSign, true) + ", which ended without letting go";
        if (noRoom) settleNames();
    }
    refuse(lockFile, found(Holder::None, path), "The database is held by another program ('" + path.string() + "').");
}

DatabaseHold::DatabaseHold(std::filesystem::path recordPath, std::string token)
    : recordPath_(std::move(recordPath)), token_(std::move(token))
{
}

DatabaseHold::~DatabaseHold()
{
    release();
    if (fileOfRecord_ >= 0) ::close(fileOfRecord_);
}

int DatabaseHold::whoseIs(const std::filesystem::path& path)
{
    // A share that fails this look tells nothing.
    if (const LookFault injected = lookFault.load())
        if (const int err = injected()) return err;
    // Made without content: told by its file, or by the names that mark it.
    if (fileOfRecord_ >= 0) {
        switch (whoseWithoutContent(recordPath_, path, fileOfRecord_, madeAs_)) {
        case Whose::Own: return 0;
        case Whose::Another: return kNotOurs;
        case Whose::Unsure: return EAGAIN;
        }
    }
    std::string text, fault;
    if (const int err = readRecord(path, text)) return err;
    const auto record = HolderRecord::parse(text, fault);
    return record && record->token == token_ ? 0 : kNotOurs;
}

void DatabaseHold::release()
{
    Keeper::instance().remove(this);
    {
        std::lock_guard lock(mutex_);
        if (released_) return;
        released_ = true;
    }
    // Each step that did not last (a failed call, a cut) leaves what the
    // next claim of this workstation settles. A share that fails a call
    // (down at a shutdown or a logout, reconnecting, a disk read-only for a
    // while) is tried again, a little later each time, within
    // kReleaseWithin: the record left in place would refuse every other
    // workstation until this one starts again. A moved record that could
    // not be read went back, and is tried again as well.
    const auto began = steadyNow();
    WaitBudget budget(kReleaseWithin);
    bool goneOnce = false, removed = false;
    int err = 0;
    for (int attempt = 0;; ++attempt) {
        if ((err = letGoOnce(goneOnce, removed)) == 0) break;
        const auto pause = budget.next(attempt, steadyNow());
        if (pause <= std::chrono::steady_clock::duration::zero()) break;
        sleepFor(pause);
    }
    if (err == ENOENT) err = 0; // seen gone at the last try: nothing was left
    if (err != 0) {
        // Its second name stays too: it tells the next start here whose the record is.
        const auto tried = std::chrono::duration_cast<std::chrono::milliseconds>(steadyNow() - began);
        std::lock_guard lock(mutex_);
        leftInPlace_ = "The record '" + recordPath_.string() + "' of this program's hold on the database could not be removed (" +
                       std::strerror(err) + "; tried for " + std::to_string(tried.count() / 1000) + "." +
                       std::to_string(tried.count() % 1000 / 100) +
                       " s): other workstations are told the database is in use until the program starts here again";
        return;
    }
    const bool madeAsRemoved = !madeAs_.empty() && removeFile(madeAs_);
    if (removed || madeAsRemoved) (void)syncFolderOf(recordPath_);
}

int DatabaseHold::letGoOnce(bool& goneOnce, bool& removed)
{
    Seen seen = Seen::Another;
    {
        std::lock_guard lock(mutex_);
        // Another's record is left where it is, not even moved aside to look.
        if (!lost_) seen = lookAtRecord();
        if (seen == Seen::Unreadable) return unreadable_;
    }
    if (seen == Seen::Another) return 0;
    if (seen == Seen::Gone) {
        // A share whose client has just reconnected may answer one look as
        // if the record were not there: gone once it is so a while later too.
        if (goneOnce) return 0;
        goneOnce = true;
        return ENOENT;
    }
    goneOnce = false;
    const int err = removeIfOurs(recordPath_, [this](const std::filesystem::path& aside) { return whoseIs(aside); });
    removed = removed || err == 0;
    return err == kNotOurs ? 0 : err;
}

std::string DatabaseHold::leftInPlace()
{
    std::lock_guard lock(mutex_);
    return leftInPlace_;
}

bool DatabaseHold::stillOurs()
{
    std::lock_guard lock(mutex_);
    return askRecord();
}

bool DatabaseHold::stillOursWithinMoment()
{
    std::lock_guard lock(mutex_);
    if (lost_ || released_) return false;
    if (!doubted_ && unreadable_ == 0 && steadyNow() - lastSure_ < kMoment) return true;
    return askRecord();
}

void DatabaseHold::doubt()
{
    std::lock_guard lock(mutex_);
    doubted_ = true;
}

void DatabaseHold::useClock(SteadyNow now) { clockInUse = now; }

void DatabaseHold::useSleep(Sleep sleep) { sleepInUse = sleep; }

bool DatabaseHold::askRecord()
{
    if (lost_ || released_) return false;
    // A share whose client has just reconnected may answer one call as if
    // the record were not there: it is looked at once more before the hold
    // counts as lost.
    for (int attempt = 0;; ++attempt) {
        const Seen seen = lookAtRecord();
        if (seen == Seen::Gone && attempt == 0) continue;
        if (seen == Seen::Gone || seen == Seen::Another) lost_ = true;
        if (seen == Seen::Ours) {
            lastSure_ = steadyNow();
            doubted_ = false;
        }
        return seen == Seen::Ours;
    }
}

std::uint64_t DatabaseHold::recordLooks() { return looks.load(); }

DatabaseHold::Seen DatabaseHold::lookAtRecord()
{
    ++looks;
    std::string text, fault;
    int err = 0;
    Whose whose = Whose::Unsure;
    if (const LookFault injected = lookFault.load()) err = injected();
    if (err == 0 && fileOfRecord_ >= 0) {
        struct stat there {};
        err = ::lstat(recordPath_.c_str(), &there) == 0 ? 0 : errno;
        // Names that cannot tell it now (another's claim being made beside it) tell nothing yet.
        if (err == 0 && (whose = whoseWithoutContent(recordPath_, recordPath_, fileOfRecord_, madeAs_)) == Whose::Unsure)
            err = EAGAIN;
    } else if (err == 0) {
        err = readRecord(recordPath_, text);
    }
    // A share that cannot be read now tells nothing: no write until it can.
    unreadable_ = err == ENOENT ? 0 : err;
    if (err == ENOENT) return Seen::Gone;
    if (err != 0) return Seen::Unreadable;
    if (fileOfRecord_ >= 0) return whose == Whose::Own ? Seen::Ours : Seen::Another;
    const auto record = HolderRecord::parse(text, fault);
    return record && record->token == token_ ? Seen::Ours : Seen::Another;
}

void DatabaseHold::failLooks(LookFault fault) { lookFault = fault; }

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
