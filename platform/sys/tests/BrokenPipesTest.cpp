// Writes to a socket or pipe whose reader is gone fail and say so; the
// process goes on. Each case runs in a child process of its own, so that a
// write that raised SIGPIPE ends that child only and is told here.
#include "platform/sys/BrokenPipes.h"
#include "platform/sys/SingleInstance.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using platform::sys::SendAll;
using platform::sys::SendResult;
using platform::sys::SingleInstance;

namespace {

struct WriterCase {
    const char* name;
    bool (*writeAfterReaderWent)(); // true when the write failed as it should
};

void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

// A connected pair; the test's end first, the peer's second.
bool Pair(int (&fds)[2]) { return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0; }

const WriterCase kWriters[] = {
    {"SocketWhosePeerClosed",
     [] {
         int fds[2];
         if (!Pair(fds)) return false;
         ::close(fds[1]);
         return SendAll(fds[0], "Y", 1) == SendResult::PeerGone;
     }},
    {"SocketWhosePeerStoppedReading",
     [] {
         int fds[2];
         if (!Pair(fds)) return false;
         ::shutdown(fds[1], SHUT_RD);
         return SendAll(fds[0], "Y", 1) == SendResult::PeerGone;
     }},
    {"LongMessageWhosePeerClosedPartWay",
     [] {
         int fds[2];
         if (!Pair(fds)) return false;
         std::thread reader([&] {
             char some[4096];
             [[maybe_unused]] const ssize_t n = ::read(fds[1], some, sizeof some);
             ::close(fds[1]);
         });
         const std::string message(4 << 20, 'x'); // more than the socket holds
         const SendResult sent = SendAll(fds[0], message.data(), message.size());
         reader.join();
         return sent == SendResult::PeerGone;
     }},
    // A later start asks a first that hangs up on every connection (ending,
    // or refusing another user): whether its question or the hang-up comes
    // first varies, and asked often enough the question meets a closed end.
    {"LaterStartAskingAFirstThatHangsUp",
     [] {
         beacon::testing::TempDir folder;
         const std::string name = "Hangs Up";
         const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const std::string path = folder.File(name + ".socket");
         if (path.size() >= sizeof address.sun_path) return false;
         std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
         if (::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
             ::listen(listening, 64) != 0)
             return false;
         std::atomic<bool> done = false;
         std::thread first([&] {
             while (!done) {
                 const int client = ::accept(listening, nullptr, nullptr);
                 if (client >= 0) ::close(client);
             }
         });
         bool answered = false;
         for (int i = 0; i < 1000; ++i) answered = answered || SingleInstance::AskFirstToComeForward(folder.Path(), name);
         done = true;
         ::shutdown(listening, SHUT_RDWR);
         first.join();
         ::close(listening);
         return !answered;
     }},
    {"PipeWhoseReaderIsGoneOnceBrokenPipesAreIgnored",
     [] {
         platform::sys::IgnoreBrokenPipes();
         int fds[2];
         if (::pipe2(fds, O_CLOEXEC) != 0) return false;
         ::close(fds[0]);
         return ::write(fds[1], "Y", 1) == -1 && errno == EPIPE;
     }},
};

class BrokenPipes : public ::testing::TestWithParam<WriterCase> {};

TEST_P(BrokenPipes, AWriteAfterTheReaderWentFailsAndTheProcessGoesOn)
{
    EXPECT_EXIT(std::_Exit(GetParam().writeAfterReaderWent() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Writers, BrokenPipes, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
