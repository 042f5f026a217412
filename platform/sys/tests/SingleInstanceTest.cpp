// The per-user single-instance lock and its socket, within one process and
// between two (the other one is SingleInstanceHelper).
#include "platform/sys/SingleInstance.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

using platform::sys::SingleInstance;

namespace {

const std::string kName = "Orvia Single Instance Mutex";

// Each test has a runtime folder of its own.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }

    // The command that runs the helper in `role`.
    static std::string Helper(const std::string& role)
    {
        return "'" + std::string(SINGLE_INSTANCE_HELPER) + "' " + role + " '" + kName + "'";
    }

    beacon::testing::TempDir runtime;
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
        SingleInstance first(kName);
        EXPECT_EQ(first.GetState(), SingleInstance::State::Owned);
        SingleInstance second(kName);
        EXPECT_EQ(second.GetState(), SingleInstance::State::AlreadyExists);
        // Another name is another lock.
        EXPECT_TRUE(SingleInstance("Another Mutex").Owned());
    }
    EXPECT_TRUE(SingleInstance(kName).Owned());
}

TEST_F(SingleInstanceTest, OnlyAFirstWithAHandlerHasAWindowAndComesForward)
{
    EXPECT_FALSE(SingleInstance::FirstHasWindow(kName)); // nobody holds the lock
    EXPECT_FALSE(SingleInstance::AskFirstToComeForward(kName));
    SingleInstance first(kName);
    EXPECT_FALSE(SingleInstance::FirstHasWindow(kName)); // still starting: no window yet
    std::atomic<int> forwarded = 0;
    first.SetForwardHandler([&] { ++forwarded; });
    EXPECT_TRUE(SingleInstance::FirstHasWindow(kName));
    EXPECT_EQ(forwarded, 0);
    EXPECT_TRUE(SingleInstance::AskFirstToComeForward(kName));
    EXPECT_EQ(forwarded, 1);
    first.SetForwardHandler({});
    EXPECT_FALSE(SingleInstance::AskFirstToComeForward(kName));
    EXPECT_EQ(forwarded, 1);
}

TEST_F(SingleInstanceTest, FolderAndSocketAreTheUsersOnly)
{
    SingleInstance first(kName);
    const std::string folder = SingleInstance::RuntimeFolder();
    EXPECT_EQ(folder, runtime.File("beacon"));
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((folder + "/" + kName + ".socket").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(SingleInstanceTest, AFolderOpenToOthersIsRefused)
{
    ASSERT_EQ(::mkdir(runtime.File("beacon").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(runtime.File("beacon").c_str(), 0777), 0);
    EXPECT_EQ(SingleInstance::RuntimeFolder(), "");
    EXPECT_EQ(SingleInstance(kName).GetState(), SingleInstance::State::Failed);
}

TEST_F(SingleInstanceTest, ASecondProcessAsksTheFirstProcessToComeForward)
{
    FILE* first = ::popen(Helper("first").c_str(), "r");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(ReadLine(first), "owned");
    SingleInstance second(kName);
    EXPECT_EQ(second.GetState(), SingleInstance::State::AlreadyExists);
    EXPECT_TRUE(SingleInstance::FirstHasWindow(kName));
    EXPECT_TRUE(SingleInstance::AskFirstToComeForward(kName));
    EXPECT_EQ(ReadLine(first), "forward");
    EXPECT_EQ(::pclose(first), 0);
    // The lock went with the process; its socket is taken over.
    SingleInstance next(kName);
    EXPECT_TRUE(next.Owned());
    next.SetForwardHandler([] {});
    EXPECT_TRUE(SingleInstance::FirstHasWindow(kName));
}

TEST_F(SingleInstanceTest, TheFirstProcessComesForwardForASecondProcess)
{
    SingleInstance first(kName);
    ASSERT_TRUE(first.Owned());
    std::atomic<int> forwarded = 0;
    first.SetForwardHandler([&] { ++forwarded; });
    FILE* second = ::popen(Helper("second").c_str(), "r");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ReadLine(second), "not-owned window forward");
    EXPECT_EQ(::pclose(second), 0);
    EXPECT_EQ(forwarded, 1);
}
