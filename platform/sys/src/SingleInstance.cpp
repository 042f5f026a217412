#include "platform/sys/SingleInstance.h"

#include "platform/sys/BrokenPipes.h"

#include <cerrno>
#include <string>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace platform::sys {
namespace {

// One request byte, one answer byte.
constexpr char kAskWindow = 'W';
constexpr char kAskForward = 'F';
constexpr char kYes = 'Y';
constexpr char kNo = 'N';
constexpr int kAnswerTimeoutMs = 1000;

// The socket's address. A path too long for an address is reached through
// a descriptor of its folder (`folderFd`, held while the address is used).
bool SocketAddress(const std::string& folder, const std::string& name, sockaddr_un& address, int& folderFd)
{
    folderFd = -1;
    std::string path = folder + "/" + name + ".socket";
    if (path.size() >= sizeof address.sun_path) {
        folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folderFd < 0) return false;
        path = "/proc/self/fd/" + std::to_string(folderFd) + "/" + name + ".socket";
    }
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Closes a descriptor when it goes.
struct FdGuard {
    int fd;
    ~FdGuard()
    {
        if (fd >= 0) ::close(fd);
    }
};

// Makes `folder` and the folders above it when missing.
bool MakeFolders(const std::string& folder)
{
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void SetTimeouts(int fd)
{
    timeval tv{kAnswerTimeoutMs / 1000, (kAnswerTimeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Sends one request to the lock holder; its answer, or kNo when none came.
char Ask(const std::string& folder, const std::string& name, char request)
{
    sockaddr_un address;
    int folderFd = -1;
    const bool addressed = SocketAddress(folder, name, address, folderFd);
    const FdGuard folderGuard{folderFd};
    if (!addressed) return kNo;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return kNo;
    const FdGuard guard{fd};
    SetTimeouts(fd);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return kNo;
    // Only a holder of this user is believed.
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) return kNo;
    char answer = kNo;
    // A holder that closed the connection (ending, or refusing us) is no answer.
    if (SendAll(fd, &request, 1) != SendResult::Sent || ::read(fd, &answer, 1) != 1) return kNo;
    return answer;
}

} // namespace

// Accepts requests on the socket on a thread of its own until destroyed.
class SingleInstance::Listener {
public:
    Listener(const std::string& folder, const std::string& name)
    {
        sockaddr_un address;
        int folderFd = -1;
        const bool addressed = SocketAddress(folder, name, address, folderFd);
        const FdGuard folderGuard{folderFd};
        if (!addressed) return;
        path_ = folder + "/" + name + ".socket";
        // A socket left by an earlier holder that ended goes: the lock says it is ours now.
        ::unlink(path_.c_str());
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return;
        const mode_t old = ::umask(077);
        const bool bound = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::umask(old);
        if (!bound || ::listen(fd_, 4) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        thread_ = std::thread([this] { Run(); });
    }
    ~Listener()
    {
        if (thread_.joinable()) {
            const char stop = 0;
            [[maybe_unused]] ssize_t n = ::write(wake_[1], &stop, 1);
            thread_.join();
        }
        for (int fd : {fd_, wake_[0], wake_[1]})
            if (fd >= 0) ::close(fd);
        if (fd_ >= 0) ::unlink(path_.c_str());
    }

    void SetHandler(std::function<void()> handler)
    {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }

private:
    void Run()
    {
        for (;;) {
            pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[1].revents) return;
            if (!(fds[0].revents & POLLIN)) continue;
            const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            Serve(client);
            ::close(client);
        }
    }

    void Serve(int client)
    {
        SetTimeouts(client);
        // Only this user's processes are answered, whatever the folder allows.
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) return;
        char request = 0;
        if (::read(client, &request, 1) != 1) return;
        char answer = kNo;
        {
            std::lock_guard lock(mutex_);
            if (handler_ && request == kAskWindow) answer = kYes;
            if (handler_ && request == kAskForward) {
                handler_();
                answer = kYes;
            }
        }
        // A start that gave up waiting has closed its end (it was told on its
        // own); the answer is then for nobody, and this process goes on.
        [[maybe_unused]] const SendResult sent = SendAll(client, &answer, 1);
    }

    std::string path_;
    int fd_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::mutex mutex_;
    std::function<void()> handler_;
};

SingleInstance::SingleInstance(const std::string& folder, const std::string& name)
{
    if (folder.empty() || !MakeFolders(folder)) return;
    // Readable by all, so that another user's start sees it taken too (a
    // flock needs no write access); no link is followed.
    const std::string lock = folder + "/" + name + ".lock";
    lockFd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (lockFd_ < 0 && errno == EACCES) lockFd_ = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (lockFd_ < 0) return;
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        state_ = errno == EWOULDBLOCK ? State::AlreadyExists : State::Failed;
        ::close(lockFd_);
        lockFd_ = -1;
        return;
    }
    state_ = State::Owned;
    listener_ = std::make_unique<Listener>(folder, name);
}

SingleInstance::~SingleInstance()
{
    listener_.reset();
    if (lockFd_ >= 0) ::close(lockFd_);
}

void SingleInstance::SetForwardHandler(std::function<void()> handler)
{
    if (listener_) listener_->SetHandler(std::move(handler));
}

bool SingleInstance::FirstHasWindow(const std::string& folder, const std::string& name)
{
    return Ask(folder, name, kAskWindow) == kYes;
}

bool SingleInstance::AskFirstToComeForward(const std::string& folder, const std::string& name)
{
    return Ask(folder, name, kAskForward) == kYes;
}

} // namespace platform::sys
