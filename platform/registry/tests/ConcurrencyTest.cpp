// Several processes writing one hive at the same time lose nothing.
#include "platform/registry/Hive.h"
#include "platform/registry/RegBatch.h"
#include "platform/registry/RegKey.h"

#include "testing/PausedProcess.h"
#include "testing/ScopedEnv.h"
#include "testing/TempRegistry.h"

#include "TurnPipe.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::registry;

TEST(HiveConcurrency, ProcessesWritingOneHiveLoseNoValue)
{
    beacon::testing::TempRegistry registry;
    constexpr int kProcesses = 4;
    constexpr int kValues = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failures = 0;
            for (int i = 0; i < kValues; ++i) {
                std::string name = "P" + std::to_string(p) + "_" + std::to_string(i);
                failures += RegPutDword(HKEY_LOCAL_MACHINE, "Shared", name, static_cast<DWORD>(p * 1000 + i)) != 0;
                // Each process also keeps its own key, created and changed in turns.
                failures += RegPutString(HKEY_LOCAL_MACHINE, "Own\\P" + std::to_string(p), "Last", name) != 0;
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    RegKey key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, "Shared"), ERROR_SUCCESS);
    std::vector<std::string> names;
    ASSERT_EQ(key.ValueNames(names), ERROR_SUCCESS);
    EXPECT_EQ(names.size(), static_cast<size_t>(kProcesses * kValues));
    for (int p = 0; p < kProcesses; ++p) {
        for (int i = 0; i < kValues; ++i) {
            DWORD value = 0;
            EXPECT_EQ(key.QueryDword("P" + std::to_string(p) + "_" + std::to_string(i), value), ERROR_SUCCESS);
            EXPECT_EQ(value, static_cast<DWORD>(p * 1000 + i));
        }
        std::string last;
        EXPECT_EQ(RegGetString(HKEY_LOCAL_MACHINE, "Own\\P" + std::to_string(p), "Last", last), ERROR_SUCCESS);
        EXPECT_EQ(last, "P" + std::to_string(p) + "_" + std::to_string(kValues - 1));
    }
}

namespace {

std::string Get(const std::string& key, const std::string& name)
{
    std::string value;
    return RegGetString(HKEY_LOCAL_MACHINE, key, name, value) == ERROR_SUCCESS ? value : "<missing>";
}

} // namespace

// A writer killed between two batches: the file holds the first batch whole
// and nothing of the second, and another process reads it.
TEST(HiveConcurrency, AWriterKilledBetweenBatchesLeavesItsFirstBatchWhole)
{
    beacon::testing::TempRegistry registry;
    TurnPipe started;
    ASSERT_TRUE(started.Ok());
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        started.KeepWriting();
        RegBatch first;
        bool ok = RegPutString(HKEY_LOCAL_MACHINE, "Batch\\One", "A", "1") == 0 &&
                  RegPutString(HKEY_LOCAL_MACHINE, "Batch\\One", "B", "2") == 0 &&
                  RegPutString(HKEY_LOCAL_MACHINE, "Batch\\Two", "C", "3") == 0 && first.End() == 0;
        RegBatch second;
        ok = ok && RegPutString(HKEY_LOCAL_MACHINE, "Batch\\One", "A", "changed") == 0 &&
             RegDeleteTree(HKEY_LOCAL_MACHINE, "Batch\\Two") == 0 &&
             RegPutString(HKEY_LOCAL_MACHINE, "Batch\\Three", "D", "4") == 0;
        RegKey unclosed;
        ok = ok && unclosed.Create(HKEY_LOCAL_MACHINE, "Batch\\Four") == 0 && unclosed.SetString("E", "5") == 0;
        if (!started.Signal(ok ? 'y' : 'n')) ::_exit(1);
        for (;;) ::pause();
    }
    started.KeepReading();
    const char answer = started.Await();
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(answer, 'y');

    EXPECT_EQ(Get("Batch\\One", "A"), "1");
    EXPECT_EQ(Get("Batch\\One", "B"), "2");
    EXPECT_EQ(Get("Batch\\Two", "C"), "3");
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, "Batch\\Three"));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, "Batch\\Four"));
    // The file is whole: it parses, and its text is the first batch's.
    const std::string text = beacon::testing::ReadFile(registry.MachineHive());
    EXPECT_EQ(text.find("changed"), std::string::npos) << text;
    EXPECT_EQ(RegPutString(HKEY_LOCAL_MACHINE, "Batch\\One", "After", "ok"), ERROR_SUCCESS);
}

// Two processes whose batches overlap: each write re-reads the file and
// makes only its own changes on top, so both keep their values, their
// deletes and their keys; a value both set has the later batch's text.
TEST(HiveConcurrency, OverlappingBatchesOfTwoProcessesKeepBothProcessesChanges)
{
    beacon::testing::TempRegistry registry;
    ASSERT_EQ(RegPutString(HKEY_LOCAL_MACHINE, "Shared", "GoneByA", "x"), ERROR_SUCCESS);
    ASSERT_EQ(RegPutString(HKEY_LOCAL_MACHINE, "Shared", "GoneByB", "x"), ERROR_SUCCESS);
    ASSERT_EQ(RegPutString(HKEY_LOCAL_MACHINE, "Shared\\OldOfB", "v", "x"), ERROR_SUCCESS);
    TurnPipe aStarted, bDone;
    ASSERT_TRUE(aStarted.Ok() && bDone.Ok());
    pid_t a = ::fork();
    ASSERT_GE(a, 0);
    if (a == 0) {
        aStarted.KeepWriting();
        bDone.KeepReading();
        RegBatch batch;
        bool ok = RegPutString(HKEY_LOCAL_MACHINE, "Shared", "FromA", "a") == 0 &&
                  RegPutString(HKEY_LOCAL_MACHINE, "Shared", "Both", "a") == 0 &&
                  RegPutString(HKEY_LOCAL_MACHINE, "Shared\\KeyOfA", "v", "a") == 0;
        RegKey shared;
        ok = ok && shared.Open(HKEY_LOCAL_MACHINE, "Shared", KEY_ALL_ACCESS) == 0 && shared.DeleteValue("GoneByA") == 0;
        shared.Close();
        ok = ok && aStarted.Signal() && bDone.Await();
        // B's batch is in the file now; A still reads its own view, B's values included.
        ok = ok && Get("Shared", "FromB") == "b" && Get("Shared", "FromA") == "a";
        ok = ok && RegPutString(HKEY_LOCAL_MACHINE, "Shared", "Both", "a later") == 0;
        ::_exit(ok && batch.End() == 0 ? 0 : 1);
    }
    pid_t b = ::fork();
    if (b == 0) {
        aStarted.KeepReading();
        bDone.KeepWriting();
        if (!aStarted.Await()) ::_exit(2);
        RegBatch batch;
        bool ok = RegPutString(HKEY_LOCAL_MACHINE, "Shared", "FromB", "b") == 0 &&
                  RegPutString(HKEY_LOCAL_MACHINE, "Shared", "Both", "b") == 0 &&
                  RegDeleteTree(HKEY_LOCAL_MACHINE, "Shared\\OldOfB") == 0;
        RegKey shared;
        ok = ok && shared.Open(HKEY_LOCAL_MACHINE, "Shared", KEY_ALL_ACCESS) == 0 && shared.DeleteValue("GoneByB") == 0;
        shared.Close();
        ok = ok && batch.End() == 0;
        ::_exit(ok && bDone.Signal() ? 0 : 1);
    }
    // A waits for B through the pipes alone: without B it reads their end and stops.
    aStarted.Drop();
    bDone.Drop();
    EXPECT_GE(b, 0);
    for (pid_t pid : {a, b}) {
        if (pid < 0) continue;
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "process " << (pid == a ? "A" : "B");
    }
    EXPECT_EQ(Get("Shared", "FromA"), "a");
    EXPECT_EQ(Get("Shared", "FromB"), "b");
    EXPECT_EQ(Get("Shared", "Both"), "a later");
    EXPECT_EQ(Get("Shared\\KeyOfA", "v"), "a");
    EXPECT_EQ(Get("Shared", "GoneByA"), "<missing>");
    EXPECT_EQ(Get("Shared", "GoneByB"), "<missing>");
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, "Shared\\OldOfB"));
}

// A writer stopped inside its write (a debugger, a hung share) holds the
// hive's lock for good: another process's write waits a bounded time, fails,
// names the lock file and its holder, and stores nothing.
TEST(HiveConcurrency, AWriterStoppedInsideItsWriteEndsTheOthersWaitByName)
{
    beacon::testing::TempRegistry registry;
    ASSERT_EQ(RegPutString(HKEY_LOCAL_MACHINE, "Shared", "Before", "kept"), ERROR_SUCCESS);
    const std::string lockPath = HiveFilePath(Hive::Machine) + ".lock";
    beacon::testing::PausedProcess stopped([&](const std::function<void()>& pause) {
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 1;
        pause();
        return 0;
    });
    ASSERT_TRUE(stopped.Paused());
    beacon::testing::ScopedEnv wait("BEACON_LOCK_WAIT_MS", "200");
    EXPECT_EQ(RegPutString(HKEY_LOCAL_MACHINE, "Shared", "During", "lost"), static_cast<LONG>(ERROR_LOCK_VIOLATION));
    EXPECT_NE(RegLastErrorText().find("the lock file " + lockPath + " is held by process " +
                                      std::to_string(stopped.Pid())),
              std::string::npos)
        << RegLastErrorText();
    stopped.Kill();
    EXPECT_EQ(Get("Shared", "Before"), "kept");
    EXPECT_EQ(Get("Shared", "During"), "<missing>");
}
