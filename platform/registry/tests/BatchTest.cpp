// When this process's changes reach the hive file, which is what other
// processes read: this process sees its changes at once, the file when a
// key is closed or flushed, a batch ends, or the process exits.
#include "platform/registry/RegBatch.h"
#include "platform/registry/RegKey.h"

#include "testing/TempRegistry.h"

#include "TurnPipe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::registry;
using beacon::testing::ReadFile;

namespace {

const char* const kKey = "Software\\Corvane\\Beacon\\Batch";

class RegistryBatch : public ::testing::Test {
protected:
    // Whether the hive file, as another process reads it, holds the value "Name"="text".
    bool FileHolds(const std::string& name, const std::string& text) const
    {
        return ReadFile(registry.MachineHive()).find("\"" + name + "\"=sz:\"" + text + "\"") != std::string::npos;
    }
    // Whether this process reads the value.
    static bool Reads(const std::string& name, const std::string& text)
    {
        std::string value;
        return RegGetString(HKEY_LOCAL_MACHINE, kKey, name, value) == ERROR_SUCCESS && value == text;
    }

    beacon::testing::TempRegistry registry;
};

} // namespace

TEST_F(RegistryBatch, AChangeIsReadAtOnceAndWrittenWhenItsKeyCloses)
{
    RegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kKey), ERROR_SUCCESS);
    ASSERT_EQ(key.SetString("First", "1"), ERROR_SUCCESS);
    EXPECT_TRUE(Reads("First", "1"));
    EXPECT_FALSE(FileHolds("First", "1"));
    ASSERT_EQ(key.Close(), ERROR_SUCCESS);
    EXPECT_TRUE(FileHolds("First", "1"));
}

// A key opened many times: closing any handle of the hive writes what is
// pending, what was changed through the handles still open too, in order.
TEST_F(RegistryBatch, ClosingAnyKeyOfTheHiveWritesEveryPendingChangeInOrder)
{
    RegKey first, second, other;
    ASSERT_EQ(first.Create(HKEY_LOCAL_MACHINE, kKey), ERROR_SUCCESS);
    ASSERT_EQ(second.Open(HKEY_LOCAL_MACHINE, kKey, KEY_ALL_ACCESS), ERROR_SUCCESS);
    ASSERT_EQ(other.Create(HKEY_LOCAL_MACHINE, "Software\\Other"), ERROR_SUCCESS);
    ASSERT_EQ(first.SetString("Value", "old"), ERROR_SUCCESS);
    ASSERT_EQ(second.SetString("Value", "new"), ERROR_SUCCESS);
    ASSERT_EQ(first.SetString("Only", "first"), ERROR_SUCCESS);
    ASSERT_EQ(other.Close(), ERROR_SUCCESS);
    EXPECT_TRUE(FileHolds("Value", "new"));
    EXPECT_TRUE(FileHolds("Only", "first"));
    // The handles still open keep working.
    ASSERT_EQ(first.SetString("After", "x"), ERROR_SUCCESS);
    EXPECT_TRUE(Reads("After", "x"));
}

TEST_F(RegistryBatch, AChangeThroughAPredefinedRootIsWrittenAtOnce)
{
    ASSERT_EQ(RegSetValueEx(HKEY_LOCAL_MACHINE, "Root", 0, REG_SZ, reinterpret_cast<const BYTE*>("r"), 2),
              ERROR_SUCCESS);
    EXPECT_TRUE(FileHolds("Root", "r"));
}

TEST_F(RegistryBatch, WithinABatchOnlyTheOutermostEndWrites)
{
    RegBatch outer;
    {
        RegBatch inner;
        ASSERT_EQ(RegPutString(HKEY_LOCAL_MACHINE, kKey, "Inner", "i"), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(HKEY_LOCAL_MACHINE, "Root", 0, REG_SZ, reinterpret_cast<const BYTE*>("r"), 2),
                  ERROR_SUCCESS);
        ASSERT_EQ(inner.End(), ERROR_SUCCESS);
    }
    EXPECT_TRUE(Reads("Inner", "i"));
    EXPECT_FALSE(FileHolds("Inner", "i"));
    EXPECT_FALSE(FileHolds("Root", "r"));
    ASSERT_EQ(outer.End(), ERROR_SUCCESS);
    EXPECT_TRUE(FileHolds("Inner", "i"));
    EXPECT_TRUE(FileHolds("Root", "r"));
    EXPECT_EQ(RegEndBatch(), ERROR_INVALID_FUNCTION); // no batch is open
}

TEST_F(RegistryBatch, FlushingAKeyWritesWithinABatch)
{
    RegBatch batch;
    RegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kKey), ERROR_SUCCESS);
    ASSERT_EQ(key.SetString("Flushed", "f"), ERROR_SUCCESS);
    ASSERT_EQ(RegFlushKey(key.Handle()), ERROR_SUCCESS);
    EXPECT_TRUE(FileHolds("Flushed", "f"));
}

// Code that never closes its key: the process's normal exit writes.
TEST_F(RegistryBatch, ExitWritesWhatNoKeyClosed)
{
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        HKEY key = nullptr;
        if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != 0 ||
            RegSetValueEx(key, "Unclosed", 0, REG_SZ, reinterpret_cast<const BYTE*>("u"), 2) != 0)
            ::_exit(1);
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(FileHolds("Unclosed", "u"));
    EXPECT_TRUE(Reads("Unclosed", "u"));
}

// A child forked while changes are pending reads them in the file; it never
// writes its parent's changes again, even after the parent changed them.
TEST_F(RegistryBatch, ForkingWritesWhatIsPendingAndTheChildDoesNotRepeatIt)
{
    RegBatch batch;
    ASSERT_EQ(RegPutString(HKEY_LOCAL_MACHINE, kKey, "Parent", "before fork"), ERROR_SUCCESS);
    TurnPipe ready, go;
    ASSERT_TRUE(ready.Ok() && go.Ok());
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ready.KeepWriting();
        go.KeepReading();
        std::string value;
        bool seen = RegGetString(HKEY_LOCAL_MACHINE, kKey, "Parent", value) == 0 && value == "before fork";
        if (!ready.Signal() || !go.Await()) ::_exit(2);
        std::exit(seen ? 0 : 1); // exit writes whatever is pending in the child: nothing
    }
    ready.KeepReading();
    go.KeepWriting();
    ASSERT_TRUE(ready.Await());
    ASSERT_EQ(RegPutString(HKEY_LOCAL_MACHINE, kKey, "Parent", "after fork"), ERROR_SUCCESS);
    ASSERT_EQ(batch.End(), ERROR_SUCCESS);
    ASSERT_TRUE(go.Signal());
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(FileHolds("Parent", "after fork"));
}

// The write made before a fork fails (the file was damaged meanwhile): the
// change is lost, and the next call that writes, the batch's end or closing
// the changed key, reports it once.
TEST_F(RegistryBatch, AWriteFailedAtAForkIsReportedByTheNextEndOrClose)
{
    for (const bool batched : {true, false}) {
        beacon::testing::TempRegistry own;
        std::optional<RegBatch> batch;
        if (batched) batch.emplace();
        RegKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kKey), ERROR_SUCCESS);
        ASSERT_EQ(key.SetString("Lost", "x"), ERROR_SUCCESS);
        FILE* file = std::fopen(own.MachineHive().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("garbage", file);
        std::fclose(file);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) ::_exit(0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const LONG ended = batched ? (key.Close(), batch->End()) : key.Close();
        EXPECT_EQ(ended, ERROR_BADDB) << (batched ? "batch" : "key");
        EXPECT_NE(RegLastErrorText().find("damaged"), std::string::npos) << RegLastErrorText();
        EXPECT_EQ(RegFlushAll(), ERROR_SUCCESS) << "told once";
        EXPECT_EQ(ReadFile(own.MachineHive()), "garbage");
    }
}

// Code that runs at exit after the main thread's own objects have gone (a
// static object's destructor, an exit handler) may still use the registry:
// its changes are written and the failure texts it leaves harm nothing.
TEST_F(RegistryBatch, CallsFromExitHandlersWork)
{
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::string value;
        // A failure whose text lives on the heap, then more failures at exit.
        if (RegGetString(HKEY_LOCAL_MACHINE, "Software\\Missing", "x", value) != ERROR_FILE_NOT_FOUND) ::_exit(1);
        std::atexit([] {
            std::string ignored;
            RegGetString(HKEY_LOCAL_MACHINE, "Software\\Missing\\Again", "x", ignored);
            RegPutString(HKEY_LOCAL_MACHINE, kKey, "AtExit", "written");
            RegGetString(HKEY_LOCAL_MACHINE, "Software\\Missing\\Once\\More", "x", ignored);
        });
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_TRUE(FileHolds("AtExit", "written"));
}
