/*
 * Carries bytes between a port and a handler that plays the device. On a pseudo-terminal, a thread
 * started by the constructor reads single bytes and calls the handler with steady-clock times; in
 * memory, the link's receive callback does so with virtual-clock times. Whether pty_ or far_ is
 * set picks the path in the later methods. settle() depends on the round state that pump() keeps
 * under pumpMutex_.
 */
#include "testing/SimulatedLine.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include "platform/serial/MemoryPorts.h"

namespace beacon::testing {
namespace {

int64_t steadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

SimulatedLine::SimulatedLine(Kind kind, ByteHandler handler) : kind_(kind), handler_(std::move(handler))
{
    if (kind_ == Kind::PseudoTerminal) {
        pty_ = std::make_unique<platform::serial::PseudoTerminal>();
        path_ = pty_->devicePath();
        thread_ = std::thread([this] { pump(); });
        return;
    }
    static std::atomic<int> lines{0};
    const std::string name = "simulated-line-" + std::to_string(++lines);
    clock_ = std::make_shared<platform::serial::VirtualClock>();
    auto [near, far] = platform::serial::MemoryLink::makePair(clock_);
    far_ = std::move(far);
    far_->onReceive([this](platform::serial::MemoryLink& link) {
        uint8_t byte = 0;
        while (link.readAvailable(&byte, 1) == 1) handler_(byte, clock_->nowMs());
    });
    platform::serial::MemoryPorts::publish(name, std::shared_ptr<platform::serial::MemoryLink>(std::move(near)));
    path_ = std::string(platform::serial::kMemoryPathPrefix) + name;
}

SimulatedLine::~SimulatedLine()
{
    // The thread uses this object's members and must be joined first; destroying a joinable
    // std::thread would also end the process.
    if (thread_.joinable()) {
        stop_ = true;
        thread_.join();
    }
    if (kind_ == Kind::Memory) {
        platform::serial::MemoryPorts::withdraw(path_.substr(platform::serial::kMemoryPathPrefix.size()));
        far_->onReceive(nullptr);
    }
}

int64_t SimulatedLine::nowMs() const { return clock_ ? clock_->nowMs() : steadyNowMs(); }

void SimulatedLine::pump()
{
    while (!stop_) {
        {
            // Marked before the read, so settle() knows that a byte may have left the queue
            // without being handled yet.
            std::lock_guard lock(pumpMutex_);
            inRound_ = true;
        }
        uint8_t byte = 0;
        if (pty_->read(&byte, 1, 20) == 1) handler_(byte, steadyNowMs());
        {
            std::lock_guard lock(pumpMutex_);
            inRound_ = false;
            ++rounds_;
        }
        pumped_.notify_all();
    }
}

void SimulatedLine::settle()
{
    if (!pty_) return;
    std::unique_lock lock(pumpMutex_);
    for (;;) {
        // The kernel hands the port's bytes to this side in deferred work; a
        // poll waits for that work, so the count that follows includes them.
        pollfd p{pty_->controllerFd(), POLLIN, 0};
        ::poll(&p, 1, 0);
        int queued = 0;
        if (::ioctl(pty_->controllerFd(), FIONREAD, &queued) != 0) queued = 0;
        if (queued == 0 && !inRound_) return;
        // The round under way may hold a byte taken before the queue was seen
        // empty; once it ends, that byte is handled too.
        const uint64_t round = rounds_;
        // Waiting releases the lock, which pump() needs to end its round. Calling settle() from
        // the handler on the line's thread would therefore wait forever.
        pumped_.wait(lock, [&] { return rounds_ != round; });
        if (queued == 0) return;
    }
}

void SimulatedLine::send(const std::string& bytes, int64_t atMs)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (far_) {
        // A time already past sends at once: atMs 500 with the clock at 800 gives -300, raised to
        // 0.
        far_->sendAfter(std::max<int64_t>(0, atMs - clock_->nowMs()), std::vector<uint8_t>(data, data + bytes.size()));
        return;
    }
    const int64_t waitMs = atMs - steadyNowMs();
    if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    pty_->write(data, bytes.size());
}

unsigned SimulatedLine::baud() const
{
    if (!pty_) return 0;
    // Line settings belong to the terminal, not the descriptor, so a second open sees the speed
    // the port set.
    const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return 0;
    termios tio{};
    const bool read = ::tcgetattr(fd, &tio) == 0;
    ::close(fd);
    if (!read) return 0;
    switch (::cfgetospeed(&tio)) {
    case B9600: return 9600;
    case B19200: return 19200;
    default: return 0;
    }
}

} // namespace beacon::testing
