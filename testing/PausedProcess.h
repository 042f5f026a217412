#pragma once
// A child process running a body that may stop at points of its own choice
// (`pause()`), telling the parent it got there; the parent then kills it
// with SIGKILL, so nothing of it runs after, or lets it go on. For tests of
// what a process killed part way leaves behind.
//
// Each pause waits for a go of its own: it hands the parent the sending end
// of a socket pair made for that pause, together with its word that it got
// there, and waits on the other end. So a go meant for one point never wakes
// another, whichever threads of the child pause and whenever they get to
// their read. The parent lets go the latest point Paused() reported that is
// not let go yet.
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace beacon::testing {

class PausedProcess {
public:
    // `body(pause)` runs in the child; its answer is the child's exit code.
    explicit PausedProcess(const std::function<int(const std::function<void()>& pause)>& body)
    {
        int link[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, link), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(link[0]);
            const int parent = link[1];
            const auto pause = [parent] {
                int go[2];
                if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, go) != 0 || !SendHere(parent, go[1])) ::_exit(2);
                ::close(go[1]);
                char c = 0;
                if (::read(go[0], &c, 1) != 1) ::_exit(2); // the parent ended without letting it go
                ::close(go[0]);
            };
            ::_exit(body(pause));
        }
        ::close(link[1]);
        linkFd_ = link[0];
    }

    ~PausedProcess()
    {
        if (pid_ > 0) Kill();
        ::close(linkFd_);
        DropWaiting();
    }

    PausedProcess(const PausedProcess&) = delete;
    PausedProcess& operator=(const PausedProcess&) = delete;

    // Waits until the child pauses at one more point; false when it ended
    // without pausing.
    bool Paused()
    {
        OneByteAndADescriptor wire(0);
        msghdr& message = wire.message;
        if (::recvmsg(linkFd_, &message, MSG_CMSG_CLOEXEC) != 1) return false;
        const cmsghdr* header = CMSG_FIRSTHDR(&message);
        if (!header || header->cmsg_type != SCM_RIGHTS) return false;
        int go = -1;
        std::memcpy(&go, CMSG_DATA(header), sizeof go);
        waiting_.push_back(go);
        return true;
    }

    pid_t Pid() const { return pid_; }

    void Kill()
    {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        DropWaiting();
    }

    // Lets the latest point Paused() reported go on, without waiting for the child.
    void Continue()
    {
        EXPECT_FALSE(waiting_.empty()) << "no pause point of the child waits for its go";
        if (waiting_.empty()) return;
        const int go = waiting_.back();
        waiting_.pop_back();
        EXPECT_EQ(::send(go, "g", 1, MSG_NOSIGNAL), 1);
        ::close(go);
    }

    // Lets that point go on and answers the child's exit code (-1 when it did not exit).
    int Resume()
    {
        Continue();
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        DropWaiting();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // One byte and room for one descriptor, as a point's report carries it.
    struct OneByteAndADescriptor {
        explicit OneByteAndADescriptor(char byte) : here(byte)
        {
            message.msg_iov = &part;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
        }
        OneByteAndADescriptor(const OneByteAndADescriptor&) = delete;
        OneByteAndADescriptor& operator=(const OneByteAndADescriptor&) = delete;
        char here;
        iovec part{&here, 1};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        msghdr message{};
    };

    // In the child: tells the parent a point was reached and hands it that point's go.
    static bool SendHere(int parent, int go)
    {
        OneByteAndADescriptor wire('h');
        msghdr& message = wire.message;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &go, sizeof go);
        return ::sendmsg(parent, &message, MSG_NOSIGNAL) == 1;
    }

    // The points reported and not let go end with the child.
    void DropWaiting()
    {
        for (int go : waiting_) ::close(go);
        waiting_.clear();
    }

    pid_t pid_ = -1;
    int linkFd_ = -1;
    std::vector<int> waiting_; // the go of each reported point not let go yet, oldest first
};

} // namespace beacon::testing
