#include "HiveStore.h"

#include "platform/sys/FileLock.h"
#include "platform/sys/Files.h"
#include "platform/sys/LeftFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::registry {

namespace {

// The calling thread's last failure. Registry calls made after the thread's
// own objects have gone (from a static object's destructor at exit, after
// the main thread's thread_local objects) keep no text rather than write
// into a string that no longer exists.
thread_local bool threadObjectsGone = false;
struct LastError {
    std::string text;
    ~LastError() { threadObjectsGone = true; }
};
thread_local LastError lastError;

// Holds an exclusive flock on "<hive>.lock" (a separate file, because the
// hive file itself is replaced by rename on every write).
class WriterLock : public sys::ExclusiveFileLock {
public:
    explicit WriterLock(const std::string& hivePath) : ExclusiveFileLock(hivePath + ".lock") {}
};

// Every store of the process. Never freed: pending changes are written at
// exit, after function-local statics may have gone.
struct Stores {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<HiveStore>> byPath;
};

Stores& AllStores()
{
    static Stores* stores = new Stores;
    return *stores;
}

std::vector<HiveStore*> StoreList()
{
    Stores& stores = AllStores();
    std::lock_guard lock(stores.mutex);
    std::vector<HiveStore*> list;
    for (auto& entry : stores.byPath) list.push_back(entry.second.get());
    return list;
}

} // namespace

// Writes pending changes before the process forks and holds every store
// until the fork is done, so that the child neither misses its parent's
// changes nor starts with a store another thread was changing.
class HiveForkGuard {
public:
    static void Prepare()
    {
        AllStores().mutex.lock();
        for (auto& entry : AllStores().byPath) {
            HiveStore& store = *entry.second;
            store.mutex_.lock();
            std::string why;
            // A failure waits for the parent's next write, which reports it.
            if (DWORD err = store.FlushLocked(why); err && !store.failedAtFork_) {
                store.failedAtFork_ = err;
                store.failedAtForkWhy_ = std::move(why);
            }
        }
    }
    static void Parent() { Unlock(); }
    static void Child()
    {
        for (auto& entry : AllStores().byPath) {
            HiveStore& store = *entry.second;
            store.pending_.clear(); // the parent's, written or dropped
            store.failedAtFork_ = ERROR_SUCCESS; // the parent reports it
            store.failedAtForkWhy_.clear();
        }
        Unlock();
    }

private:
    static void Unlock()
    {
        for (auto& entry : AllStores().byPath) entry.second->mutex_.unlock();
        AllStores().mutex.unlock();
    }
};

namespace {

// Writes what is pending when the process exits normally (or this library
// is unloaded).
struct FlushAtExit {
    FlushAtExit() { ::pthread_atfork(&HiveForkGuard::Prepare, &HiveForkGuard::Parent, &HiveForkGuard::Child); }
    ~FlushAtExit()
    {
        std::string why;
        if (HiveStore::FlushAll(why)) std::fprintf(stderr, "registry changes lost at exit: %s\n", why.c_str());
    }
};
FlushAtExit flushAtExit;

} // namespace

void SetLastRegistryError(std::string text)
{
    if (!threadObjectsGone) lastError.text = std::move(text);
}

const std::string& LastRegistryErrorText()
{
    static const std::string* const none = new std::string;
    return threadObjectsGone ? *none : lastError.text;
}

HiveStore& HiveStore::For(const std::string& path)
{
    Stores& stores = AllStores();
    std::lock_guard lock(stores.mutex);
    auto& slot = stores.byPath[path];
    if (!slot) slot.reset(new HiveStore(path));
    return *slot;
}

DWORD HiveStore::FlushAll(std::string& why)
{
    DWORD first = ERROR_SUCCESS;
    for (HiveStore* store : StoreList()) {
        std::lock_guard lock(store->mutex_);
        std::string text;
        DWORD err = store->FlushReporting(text);
        if (err && !first) {
            first = err;
            why = std::move(text);
        }
    }
    return first;
}

DWORD HiveStore::NoHomeFolder(std::string& why) const
{
    // An empty path: neither the environment nor the password database names
    // a home folder (platform/sys/UserFolders.h), so the hive has no place.
    if (!path_.empty()) return ERROR_SUCCESS;
    why = "registry file cannot be found: no home folder (HOME is unset and the user has none)";
    return ERROR_PATH_NOT_FOUND;
}

DWORD HiveStore::ReadFile(std::string& text, bool& exists, std::string& why) const
{
    DWORD err = sys::ReadWholeFile(path_, text);
    exists = err == ERROR_SUCCESS;
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) {
        text.clear(); // no file yet: an empty hive (a fresh installation or user)
        return ERROR_SUCCESS;
    }
    if (err != ERROR_SUCCESS) why = "registry file " + path_ + " cannot be read: " + sys::Win32ErrorText(err);
    return err;
}

DWORD HiveStore::Rebuild(const std::string& text, bool exists, std::string& why)
{
    RegNode root;
    HiveParseFailure damage;
    if (exists && !ParseHive(text, root, damage)) {
        loaded_ = false;
        why = HiveDamage{path_, damage.line, damage.what}.Text() + "; it is left as it is";
        return ERROR_BADDB;
    }
    for (const HiveChange& change : pending_) ApplyChange(root, change);
    root_ = std::move(root);
    text_ = text;
    exists_ = exists;
    loaded_ = true;
    return ERROR_SUCCESS;
}

DWORD HiveStore::Refresh(std::string& why)
{
    if (DWORD err = NoHomeFolder(why)) return err;
    std::string text;
    bool exists = false;
    if (DWORD err = ReadFile(text, exists, why)) {
        loaded_ = false;
        return err;
    }
    if (loaded_ && exists == exists_ && text == text_) return ERROR_SUCCESS;
    return Rebuild(text, exists, why);
}

DWORD HiveStore::Read(const std::function<DWORD(const RegNode&)>& read)
{
    std::lock_guard lock(mutex_);
    std::string why;
    if (DWORD err = Refresh(why)) {
        SetLastRegistryError(why);
        return err;
    }
    return read(root_);
}

DWORD HiveStore::Change(const std::function<DWORD(const RegNode&, std::vector<HiveChange>&)>& plan)
{
    std::lock_guard lock(mutex_);
    std::string why;
    if (DWORD err = Refresh(why)) {
        SetLastRegistryError(why);
        return err;
    }
    std::vector<HiveChange> changes;
    if (DWORD err = plan(root_, changes)) return err;
    for (HiveChange& change : changes) {
        ApplyChange(root_, change);
        pending_.push_back(std::move(change));
    }
    return ERROR_SUCCESS;
}

DWORD HiveStore::Flush()
{
    std::lock_guard lock(mutex_);
    std::string why;
    DWORD err = FlushReporting(why);
    if (err) SetLastRegistryError(why);
    return err;
}

DWORD HiveStore::FlushReporting(std::string& why)
{
    DWORD err = FlushLocked(why);
    if (failedAtFork_) {
        if (!err) {
            err = failedAtFork_;
            why = std::move(failedAtForkWhy_);
        }
        failedAtFork_ = ERROR_SUCCESS;
        failedAtForkWhy_.clear();
    }
    return err;
}

DWORD HiveStore::LockError(const sys::ExclusiveFileLock& fileLock, std::string& why) const
{
    const DWORD e = fileLock.Error();
    // A writer that stopped inside its write holds the lock for good: the
    // wait ends and names who holds it.
    if (e == ERROR_LOCK_VIOLATION)
        why = "registry file " + path_ + " cannot be written: " + sys::ExclusiveFileLock::HeldText(path_ + ".lock");
    else if (e)
        why = "registry file " + path_ + " cannot be locked: " + sys::Win32ErrorText(e);
    return e;
}

bool HiveStore::FindDamage(HiveDamage& damage)
{
    std::lock_guard lock(mutex_);
    std::string text, why;
    bool exists = false;
    RegNode root;
    HiveParseFailure failure;
    if (NoHomeFolder(why) || ReadFile(text, exists, why) || !exists || ParseHive(text, root, failure)) return false;
    damage = HiveDamage{path_, failure.line, failure.what};
    return true;
}

DWORD HiveStore::SetAside(std::string& keptAs, std::string& why)
{
    std::lock_guard lock(mutex_);
    keptAs.clear();
    if (DWORD e = NoHomeFolder(why)) return e;
    // Writers hold the lock while they read and replace the file: what is
    // found damaged under it is what is moved.
    WriterLock fileLock(path_);
    if (DWORD e = LockError(fileLock, why)) return e;
    std::string text;
    bool exists = false;
    if (DWORD e = ReadFile(text, exists, why)) return e;
    RegNode root;
    HiveParseFailure failure;
    if (!exists || ParseHive(text, root, failure)) return ERROR_SUCCESS; // repaired or set aside meanwhile
    // Only set-asides, under this lock, make such names: the first free one stays free.
    const std::string copy = FreeDamagedCopyName(path_);
    if (DWORD e = sys::MoveFile(path_, copy)) {
        why = "registry file " + path_ + " cannot be set aside as " + copy + ": " + sys::Win32ErrorText(e);
        return e;
    }
    // Set aside only once the new name lasts: else the damaged file is
    // put back at its name and the step fails, to be tried again.
    if (DWORD e = sys::SyncDirectoryOf(path_)) {
        ::rename(copy.c_str(), path_.c_str());
        why = "registry file " + path_ + " cannot be set aside as " + copy + ": " + sys::Win32ErrorText(e);
        return e;
    }
    keptAs = copy;
    loaded_ = false; // read afresh: an empty hive until written
    return ERROR_SUCCESS;
}

std::string FreeDamagedCopyName(const std::string& path)
{
    const std::string base = path + ".damaged";
    std::string name = base;
    struct stat st {};
    // A bound, so that a folder full of such names ends in a failed move, not a hang.
    for (int n = 2; ::lstat(name.c_str(), &st) == 0 && n <= 1000; ++n) name = base + "-" + std::to_string(n);
    return name;
}

DWORD HiveStore::FlushLocked(std::string& why)
{
    if (pending_.empty()) return ERROR_SUCCESS;
    DWORD err = [&]() -> DWORD {
        if (DWORD e = NoHomeFolder(why)) return e;
        const std::string folder = sys::DirectoryOf(path_);
        if (DWORD e = sys::CreateDirectories(folder)) {
            why = "registry folder " + folder + " cannot be created: " + sys::Win32ErrorText(e);
            return e;
        }
        WriterLock fileLock(path_);
        if (DWORD e = LockError(fileLock, why)) return e;
        // What other processes wrote since counts; this process's changes go on top.
        std::string text;
        bool exists = false;
        if (DWORD e = ReadFile(text, exists, why)) return e;
        if (!loaded_ || exists != exists_ || text != text_)
            if (DWORD e = Rebuild(text, exists, why)) return e;
        std::string written = SerializeHive(root_);
        if (!exists || written != text) {
            if (DWORD e = sys::WriteFileAtomically(path_, written)) {
                why = "registry file " + path_ + " cannot be written: " + sys::Win32ErrorText(e);
                return e == ERROR_ACCESS_DENIED ? ERROR_ACCESS_DENIED : ERROR_CANTWRITE;
            }
        }
        text_ = std::move(written);
        exists_ = true;
        // Each writer killed between its temporary file and the rename left
        // a whole copy of the hive beside it. Writers hold the lock while
        // their temporary file exists: one found now, of a process that is
        // gone, is no write under way.
        sys::RemoveLeftTemporaries(path_, std::chrono::seconds(0));
        return ERROR_SUCCESS;
    }();
    pending_.clear();
    if (err) loaded_ = false; // the changes are lost: read the file as it is
    return err;
}

} // namespace platform::registry
