// Drivers run in the helper VelDrvHost from a temporary Bin/: which ones it
// refuses to load, what a loaded driver answers, and a driver that crashes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <iterator>
#include <vector>

#include "DriverHelper.h"
#include "FakeInstall.h"
#include "HelperWire.h"
#include "RefusedDrivers.h"
#include "VelComConException.h"
#include "platform/db/Connection.h"
#include "platform/storage/CompoundFileReader.h"
#include "platform/storage/CompoundFileWriter.h"
#include "platform/sys/BrokenPipes.h"
#include "platform/sys/Descriptors.h"
#include "testing/LoadedDriver.h"
#include "testing/TempRegistry.h"

namespace velcom32 {
namespace {

constexpr std::uint32_t kDriverKey = 0x5EC0A7E1u;

class DriverHelperTest : public ::testing::Test {
protected:
    void SetUp() override { beacon::testing::writeDriverKey(kDriverKey); }
    void Script(const std::string& text) { install_.Script(text); }

    beacon::testing::TempRegistry registry_;
    testsupport::FakeInstall install_;
};

TEST_F(DriverHelperTest, RefusesWhatIsNoTrustedDriver)
{
    std::vector<testsupport::RefusedDriver> cases(std::begin(testsupport::kRefusedDrivers),
                                                  std::end(testsupport::kRefusedDrivers));
    cases.push_back({"VelFAKE32.so", 0, ""}); // and the one it takes
    DriverHelper helper(install_.Bin());
    for (const auto& c : cases) {
        const DriverHelper::LoadReply reply = helper.Load(c.driver);
        EXPECT_EQ(reply.number, c.number) << c.driver << ": " << reply.loaderText;
        EXPECT_EQ(reply.message, c.message) << c.driver;
    }
}

TEST_F(DriverHelperTest, LoadedDriverAnswersThroughTheHelper)
{
    Script("online.meter Glimra Fake\nerror 3 102 2 Meter will not respond\n");
    DriverHelper helper(install_.Bin());
    ASSERT_EQ(helper.Load("VelFAKE32.so").number, 0);
    const DriverHelper::OnlineReply online = helper.GetMtrOnline(1, "VelFAKE32.so", "");
    EXPECT_EQ(online.result, 0);
    EXPECT_EQ(online.driverName, "VelFAKE32.so");
    EXPECT_EQ(online.meterName, "Glimra Fake");
    const DriverHelper::KeyReply key = helper.GetKey(12345);
    EXPECT_EQ(key.result, 0);
    EXPECT_EQ(key.value, JxKeyAnswer(12345, kDriverKey));
    EXPECT_EQ(key.identification, "Fake driver");
    const DriverHelper::ErrorReply error = helper.ErrorCode();
    EXPECT_EQ(error.record.classId, 3);
    EXPECT_EQ(error.record.number, 102);
    EXPECT_EQ(error.record.systemError, 2);
    EXPECT_EQ(helper.GetErrorMsg().message, "Meter will not respond");
}

TEST_F(DriverHelperTest, CrashingDriverEndsOnlyTheHelperAndTheNextLoadStartsAnother)
{
    Script("crash JX_GetMtrOnline\n");
    DriverHelper helper(install_.Bin());
    ASSERT_EQ(helper.Load("VelFAKE32.so").number, 0);
    EXPECT_THROW(helper.GetMtrOnline(1, "", ""), HelperFault);
    EXPECT_FALSE(helper.Running());

    Script("");
    ASSERT_EQ(helper.Load("VelFAKE32.so").number, 0);
    EXPECT_TRUE(helper.Running());
    EXPECT_EQ(helper.GetMtrOnline(1, "", "").result, 0);
}

TEST_F(DriverHelperTest, DownloadFillsTheRoomItWasGivenAndNoMore)
{
    struct Case {
        const char* script;
        const char* driver;
        std::int16_t capacity;
        std::int16_t number; // 0: the records come back
        std::size_t records;
    };
    const Case cases[] = {
        {"records 1680\n", "VelFAKE32.so", 1680, 0, 1680},
        {"records 1680\n", "VelFAKE32.so", 5, 0, 5},
        {"records 3\n", "VelFAKE32.so", 1680, 0, 3},
        {"records 3\n", "VelFAKE32.so", 0, 0, 0},
        {"count.over 1\n", "VelFAKE32.so", 10, 107, 0},
        {"", "VelFAKETWO32.so", 10, 0, 0},
    };
    DriverHelper helper(install_.Bin());
    for (const auto& c : cases) {
        Script(c.script);
        ASSERT_EQ(helper.Load(c.driver).number, 0);
        try {
            const DriverHelper::MeasReply reply = helper.GetMeasData(1, c.capacity, 0, 0, 0);
            EXPECT_EQ(c.number, 0) << c.script;
            ASSERT_EQ(reply.records.size(), c.records) << c.script;
            if (!reply.records.empty()) {
                EXPECT_EQ(std::string(reply.records.back().date, 8), "20260101");
                EXPECT_EQ(reply.records.back().value, static_cast<float>(c.records));
            }
        } catch (const VelComConException& e) {
            EXPECT_EQ(e.Number(), c.number) << c.script;
        }
    }
}

TEST_F(DriverHelperTest, DownloadFromADriverWithoutTheFunctionIsNotAvailable)
{
    DriverHelper helper(install_.Bin());
    ASSERT_EQ(helper.Load("VelFAKENOONLINE32.so").number, 106);
    try {
        helper.GetMeasData(1, 10, 0, 0, 0);
        FAIL() << "no driver is loaded";
    } catch (const VelComConException& e) {
        EXPECT_EQ(e.Number(), 105);
    }
}

// The descriptors a process holds, from its /proc folder.
std::vector<int> DescriptorsOf(pid_t pid)
{
    std::vector<int> held;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
        held.push_back(std::stoi(entry.path().filename().string()));
    std::sort(held.begin(), held.end());
    return held;
}

// A helper started while the program has files open (one left inheritable,
// as a library might leave it), the database with its lock and an exchange
// file locked for reading holds only its standard streams and its socket;
// the exchange file opens again at once after it was closed, while the
// helper still runs.
TEST_F(DriverHelperTest, TheHelperHoldsNothingOfWhatTheProgramHadOpen)
{
    std::vector<int> inheritable = platform::sys::InheritableDescriptors();
    beacon::testing::TempDir folder;
    const int leftOpen = ::open(folder.File("plain.txt").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(leftOpen, 0);
    const std::string database = folder.File("Beacon.db");
    platform::db::createDatabase(database);
    auto connection = platform::db::Connection::create();
    connection->setMode(platform::db::ConnectMode::ShareExclusive);
    connection->open(database);
    connection->execute("CREATE TABLE T (A INTEGER)");
    const std::string exchange = folder.File("patient.kjf");
    {
        platform::storage::CompoundFileWriter writer;
        platform::storage::StreamWriter stream;
        ASSERT_EQ(writer.Create(exchange), S_OK);
        ASSERT_EQ(writer.Root().CreateStream("Contents", stream), S_OK);
        ASSERT_EQ(stream.Write("data", 4), S_OK);
        ASSERT_EQ(writer.Close(), S_OK);
    }
    platform::storage::CompoundFileReader reader;
    ASSERT_EQ(reader.Open(exchange, platform::storage::Sharing::Exclusive), S_OK);
    // Everything the platform layer opened is close-on-exec.
    inheritable.push_back(leftOpen);
    std::sort(inheritable.begin(), inheritable.end());
    EXPECT_EQ(platform::sys::InheritableDescriptors(), inheritable);

    DriverHelper helper(install_.Bin());
    ASSERT_EQ(helper.Load("VelFAKE32.so").number, 0);
    ASSERT_GT(helper.ProcessId(), 0);
    EXPECT_EQ(DescriptorsOf(helper.ProcessId()), (std::vector<int>{0, 1, 2, 3}));

    reader.Close();
    platform::storage::CompoundFileReader again;
    EXPECT_EQ(again.Open(exchange, platform::storage::Sharing::Exclusive), S_OK);
    ::close(leftOpen);
}

// The wire with one end gone before the other writes to it. Each case runs
// in a child process of its own, so that a write that raised SIGPIPE would
// end that child only and be told here.
struct GoneEnd {
    const char* name;
    bool (*writeAfterTheOtherEndWent)(const std::string& bin);
};

void PrintTo(const GoneEnd& c, std::ostream* os) { *os << c.name; }

// Whether the process ignores SIGPIPE (its status's SigIgn mask).
bool IgnoresBrokenPipes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigIgn:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGPIPE - 1)) & 1;
    return false;
}

const GoneEnd kGoneEnds[] = {
    // The helper ended (a crash between calls); the host's next request is
    // told as a host fault and the call after starts a fresh helper.
    {"HostWritesToAHelperThatEnded",
     [](const std::string& bin) {
         DriverHelper helper(bin);
         if (helper.Load("VelFAKE32.so").number != 0) return false;
         const pid_t pid = helper.ProcessId();
         siginfo_t info{};
         if (::kill(pid, SIGKILL) != 0 || ::waitid(P_PID, pid, &info, WEXITED | WNOWAIT) != 0) return false;
         try {
             helper.Load("VelFAKE32.so");
             return false;
         } catch (const HelperFault&) {
         }
         return helper.Load("VelFAKE32.so").number == 0;
     }},
    // The host stopped reading (the program ended) while the helper worked
    // on a request; the helper's reply finds nobody and it ends quietly.
    {"HelperRepliesToAHostThatWent",
     [](const std::string& bin) {
         int pair[2];
         if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
         const std::string program = bin + "/VelDrvHost";
         const pid_t pid = ::fork();
         if (pid == 0) {
             if (::dup2(pair[1], 3) == 3) ::execl(program.c_str(), "VelDrvHost", static_cast<char*>(nullptr));
             ::_exit(127);
         }
         ::close(pair[1]);
         ::shutdown(pair[0], SHUT_RD);
         WireWriter request;
         request.U8(static_cast<std::uint8_t>(HelperOp::Load));
         request.Text("VelFAKE32.so");
         const bool sent = SendMessage(pair[0], request.Bytes());
         int status = 0;
         ::waitpid(pid, &status, 0);
         ::close(pair[0]);
         return sent && WIFEXITED(status) && WEXITSTATUS(status) == 0;
     }},
    // A program that ignores broken pipes still starts its helper with the
    // default handling.
    {"HelperOfAProgramThatIgnoresBrokenPipes",
     [](const std::string& bin) {
         platform::sys::IgnoreBrokenPipes();
         DriverHelper helper(bin);
         return helper.Load("VelFAKE32.so").number == 0 && IgnoresBrokenPipes(::getpid()) &&
                !IgnoresBrokenPipes(helper.ProcessId());
     }},
};

class HelperWireEnds : public DriverHelperTest, public ::testing::WithParamInterface<GoneEnd> {};

TEST_P(HelperWireEnds, AWriteAfterTheOtherEndWentIsToldAndTheWriterGoesOn)
{
    const std::string bin = install_.Bin();
    EXPECT_EXIT(std::_Exit(GetParam().writeAfterTheOtherEndWent(bin) ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, HelperWireEnds, ::testing::ValuesIn(kGoneEnds),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velcom32
