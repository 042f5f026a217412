#include "HiveStore.h"

#include "platform/sys/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace platform::registry {

namespace {

thread_local std::string lastError;

// Holds an exclusive flock on "<hive>.lock" (a separate file, because the
// hive file itself is replaced by rename on every change).
class WriterLock {
public:
    explicit WriterLock(const std::string& hivePath)
    {
        fd_ = ::open((hivePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            error_ = sys::Win32ErrorFromErrno(errno);
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = sys::Win32ErrorFromErrno(errno);
                break;
            }
        }
    }
    ~WriterLock()
    {
        if (fd_ >= 0) ::close(fd_); // releases the lock
    }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    DWORD Error() const { return error_; }

private:
    int fd_ = -1;
    DWORD error_ = ERROR_SUCCESS;
};

} // namespace

void SetLastRegistryError(std::string text) { lastError = std::move(text); }

const std::string& LastRegistryErrorText() { return lastError; }

HiveStore& HiveStore::For(const std::string& path)
{
    static std::mutex mapMutex;
    static std::map<std::string, std::unique_ptr<HiveStore>> stores;
    std::lock_guard lock(mapMutex);
    auto& slot = stores[path];
    if (!slot) slot.reset(new HiveStore(path));
    return *slot;
}

DWORD HiveStore::NoHomeFolder() const
{
    // An empty path: neither the environment nor the password database names
    // a home folder (platform/sys/UserFolders.h), so the hive has no place.
    if (!path_.empty()) return ERROR_SUCCESS;
    SetLastRegistryError("registry file cannot be found: no home folder (HOME is unset and the user has none)");
    return ERROR_PATH_NOT_FOUND;
}

DWORD HiveStore::Refresh()
{
    if (DWORD err = NoHomeFolder()) return err;
    std::string text;
    DWORD err = sys::ReadWholeFile(path_, text);
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) {
        // No file yet: an empty hive (a fresh installation or user).
        root_ = RegNode{};
        text_.clear();
        loaded_ = true;
        return ERROR_SUCCESS;
    }
    if (err != ERROR_SUCCESS) {
        loaded_ = false;
        SetLastRegistryError("registry file " + path_ + " cannot be read: " + sys::Win32ErrorText(err));
        return err;
    }
    if (loaded_ && text == text_) return ERROR_SUCCESS;
    std::string why;
    if (!ParseHive(text, root_, why)) {
        loaded_ = false;
        SetLastRegistryError("registry file " + path_ + " is damaged (" + why + "); it is left as it is");
        return ERROR_BADDB;
    }
    text_ = std::move(text);
    loaded_ = true;
    return ERROR_SUCCESS;
}

DWORD HiveStore::Read(const std::function<DWORD(const RegNode&)>& read)
{
    std::lock_guard lock(mutex_);
    if (DWORD err = Refresh()) return err;
    return read(root_);
}

DWORD HiveStore::Change(const std::function<DWORD(RegNode&)>& change)
{
    std::lock_guard lock(mutex_);
    if (DWORD err = NoHomeFolder()) return err;
    if (DWORD err = sys::CreateDirectories(sys::DirectoryOf(path_))) {
        SetLastRegistryError("registry folder " + sys::DirectoryOf(path_) +
                             " cannot be created: " + sys::Win32ErrorText(err));
        return err;
    }
    WriterLock fileLock(path_);
    if (DWORD err = fileLock.Error()) {
        SetLastRegistryError("registry file " + path_ + " cannot be locked: " + sys::Win32ErrorText(err));
        return err;
    }
    if (DWORD err = Refresh()) return err;
    DWORD result = change(root_);
    if (result != ERROR_SUCCESS) {
        loaded_ = false; // the change may have been partly applied: re-read next time
        return result;
    }
    std::string text = SerializeHive(root_);
    if (text == text_ && sys::FileExists(path_)) return ERROR_SUCCESS;
    if (DWORD err = sys::WriteFileAtomically(path_, text)) {
        loaded_ = false;
        SetLastRegistryError("registry file " + path_ + " cannot be written: " + sys::Win32ErrorText(err));
        return err == ERROR_ACCESS_DENIED ? ERROR_ACCESS_DENIED : ERROR_CANTWRITE;
    }
    text_ = std::move(text);
    return ERROR_SUCCESS;
}

} // namespace platform::registry
