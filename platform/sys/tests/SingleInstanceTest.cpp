// The single-instance lock of one installation and its socket, within one
// process and between two (the other one is SingleInstanceHelper).
#include "platform/sys/SingleInstance.h"

#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using platform::sys::SingleInstance;

namespace {

const std::string kName = "Orvia Single Instance Mutex";

// Each test has an installation folder of its own.
class SingleInstanceTest : public ::testing::Test {
protected:
    std::string Folder() const { return installation.File("Registry"); }

    // The command that runs the helper in `role` on this test's lock; `env`
    // is put before it ("VAR=value ...", "env -u VAR ...").
    std::string Helper(const std::string& role, const std::string& env = {}) const
    {
        return env + " '" + std::string(SINGLE_INSTANCE_HELPER) + "' " + role + " '" + Folder() + "' '" + kName + "'";
    }

    beacon::testing::TempDir installation;
};

std::string ReadLine(FILE* pipe)
{
    char line[128] = {};
    if (!std::fgets(line, sizeof line, pipe)) return {};
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

} // namespace

TEST_F(SingleInstanceTest, FirstOwnsLaterOnesDoNotUntilItEnds)
{
    {
        SingleInstance first(Folder(), kName);
        EXPECT_EQ(first.GetState(), SingleInstance::State::Owned);
        SingleInstance second(Folder(), kName);
        EXPECT_EQ(second.GetState(), SingleInstance::State::AlreadyExists);
        // Another name is another lock, and so is another installation's folder.
        EXPECT_TRUE(SingleInstance(Folder(), "Another Mutex").Owned());
        EXPECT_TRUE(SingleInstance(installation.File("Other"), kName).Owned());
    }
    EXPECT_TRUE(SingleInstance(Folder(), kName).Owned());
}

TEST_F(SingleInstanceTest, OnlyAFirstWithAHandlerHasAWindowAndComesForward)
{
    EXPECT_FALSE(SingleInstance::FirstHasWindow(Folder(), kName)); // nobody holds the lock
    EXPECT_FALSE(SingleInstance::AskFirstToComeForward(Folder(), kName));
    SingleInstance first(Folder(), kName);
    EXPECT_FALSE(SingleInstance::FirstHasWindow(Folder(), kName)); // still starting: no window yet
    std::atomic<int> forwarded = 0;
    first.SetForwardHandler([&] { ++forwarded; });
    EXPECT_TRUE(SingleInstance::FirstHasWindow(Folder(), kName));
    EXPECT_EQ(forwarded, 0);
    EXPECT_TRUE(SingleInstance::AskFirstToComeForward(Folder(), kName));
    EXPECT_EQ(forwarded, 1);
    first.SetForwardHandler({});
    EXPECT_FALSE(SingleInstance::AskFirstToComeForward(Folder(), kName));
    EXPECT_EQ(forwarded, 1);
}

// The folder is made when missing; the socket is the user's only, the lock
// file can be read by other users, so that their starts find it taken.
TEST_F(SingleInstanceTest, TheSocketIsTheUsersOnlyAndTheLockIsSeenByAll)
{
    const mode_t mask = ::umask(022); // a usual desktop's
    SingleInstance first(Folder(), kName);
    ::umask(mask);
    ASSERT_TRUE(first.Owned());
    struct stat st {};
    ASSERT_EQ(::stat((Folder() + "/" + kName + ".socket").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
    ASSERT_EQ(::stat((Folder() + "/" + kName + ".lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// A lock file replaced by a link (to a file elsewhere) is not followed.
TEST_F(SingleInstanceTest, ALockThatIsALinkIsRefused)
{
    ASSERT_EQ(::mkdir(Folder().c_str(), 0755), 0);
    const std::string elsewhere = installation.WriteFile("elsewhere", "x");
    ASSERT_EQ(::symlink(elsewhere.c_str(), (Folder() + "/" + kName + ".lock").c_str()), 0);
    EXPECT_EQ(SingleInstance(Folder(), kName).GetState(), SingleInstance::State::Failed);
}

TEST_F(SingleInstanceTest, ASecondProcessAsksTheFirstProcessToComeForward)
{
    FILE* first = ::popen(Helper("first").c_str(), "r");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(ReadLine(first), "owned");
    SingleInstance second(Folder(), kName);
    EXPECT_EQ(second.GetState(), SingleInstance::State::AlreadyExists);
    EXPECT_TRUE(SingleInstance::FirstHasWindow(Folder(), kName));
    EXPECT_TRUE(SingleInstance::AskFirstToComeForward(Folder(), kName));
    EXPECT_EQ(ReadLine(first), "forward");
    EXPECT_EQ(::pclose(first), 0);
    // The lock went with the process; its socket is taken over.
    SingleInstance next(Folder(), kName);
    EXPECT_TRUE(next.Owned());
    next.SetForwardHandler([] {});
    EXPECT_TRUE(SingleInstance::FirstHasWindow(Folder(), kName));
}

TEST_F(SingleInstanceTest, TheFirstProcessComesForwardForASecondProcess)
{
    SingleInstance first(Folder(), kName);
    ASSERT_TRUE(first.Owned());
    std::atomic<int> forwarded = 0;
    first.SetForwardHandler([&] { ++forwarded; });
    FILE* second = ::popen(Helper("second").c_str(), "r");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ReadLine(second), "not-owned window forward");
    EXPECT_EQ(::pclose(second), 0);
    EXPECT_EQ(forwarded, 1);
}

// How the environment of the first start differs from this one's.
struct EnvironmentCase {
    const char* name;
    const char* first; // put before the first start's command
};

void PrintTo(const EnvironmentCase& c, std::ostream* os) { *os << c.name; }

const EnvironmentCase kEnvironments[] = {
    {"AnotherRuntimeFolder", "XDG_RUNTIME_DIR=/nonexistent/runtime"},
    {"NoRuntimeFolder", "env -u XDG_RUNTIME_DIR"},
    {"AnotherHomeAndTemporaryFolder", "HOME=/nonexistent/home TMPDIR=/nonexistent/tmp"},
};

class StartedElsewhere : public SingleInstanceTest, public ::testing::WithParamInterface<EnvironmentCase> {};

// One installation has one lock wherever and however it is started: a start
// in another environment finds the first and asks it to come forward.
TEST_P(StartedElsewhere, FindsTheFirstAndAsksItToComeForward)
{
    beacon::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", installation.Path().c_str());
    FILE* first = ::popen(Helper("first", GetParam().first).c_str(), "r");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(ReadLine(first), "owned");
    EXPECT_EQ(SingleInstance(Folder(), kName).GetState(), SingleInstance::State::AlreadyExists);
    EXPECT_TRUE(SingleInstance::AskFirstToComeForward(Folder(), kName));
    EXPECT_EQ(ReadLine(first), "forward");
    EXPECT_EQ(::pclose(first), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartedElsewhere, ::testing::ValuesIn(kEnvironments),
                         [](const auto& info) { return std::string(info.param.name); });

// An installation folder deeper than a socket address can name still has
// its socket.
TEST_F(SingleInstanceTest, ADeepInstallationFolderStillComesForward)
{
    std::string deep = installation.Path();
    while (deep.size() < 160) deep += "/a-rather-long-folder-name";
    SingleInstance first(deep, kName);
    ASSERT_TRUE(first.Owned());
    std::atomic<int> forwarded = 0;
    first.SetForwardHandler([&] { ++forwarded; });
    EXPECT_TRUE(SingleInstance::AskFirstToComeForward(deep, kName));
    EXPECT_EQ(forwarded, 1);
    struct stat st {};
    EXPECT_EQ(::stat((deep + "/" + kName + ".socket").c_str(), &st), 0);
}
