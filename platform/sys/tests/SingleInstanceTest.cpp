// The single-instance lock of one installation and its socket, within one
// process and between two (the other one is SingleInstanceHelper).
#include "platform/sys/SingleInstance.h"

#include "testing/PausedProcess.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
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

// The first is busy (its window's thread, or the whole process stopped)
// while a later start asks it to come forward; the start gives up after its
// wait and closes its end. When the first gets to the request, its answer
// finds nobody: it goes on, and answers the next start.
TEST_F(SingleInstanceTest, AFirstThatAnswersAStartThatGaveUpGoesOn)
{
    beacon::testing::PausedProcess first([&](const std::function<void()>& pause) {
        SingleInstance instance(Folder(), kName);
        if (!instance.Owned()) return 1;
        std::mutex mutex;
        std::condition_variable answered;
        bool asked = false;
        instance.SetForwardHandler([&] {
            pause(); // busy until the test lets it go on
            std::lock_guard lock(mutex);
            asked = true;
            answered.notify_one();
        });
        pause(); // owned, with a window
        {
            // The bound only ends a child whose request never came.
            std::unique_lock lock(mutex);
            if (!answered.wait_for(lock, std::chrono::seconds(60), [&] { return asked; })) return 4;
        }
        // Served after the answer that found nobody.
        return SingleInstance::FirstHasWindow(Folder(), kName) ? 0 : 3;
    });
    ASSERT_TRUE(first.Paused());
    first.Continue();
    EXPECT_FALSE(SingleInstance::AskFirstToComeForward(Folder(), kName)); // gives up after its wait
    ASSERT_TRUE(first.Paused());                                           // the first got to the request
    EXPECT_EQ(first.Resume(), 0) << "the first ended with its answer to a start that gave up";
}
