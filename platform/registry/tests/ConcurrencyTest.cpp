// Several processes writing one hive at the same time lose nothing.
#include "platform/registry/RegKey.h"

#include "testing/TempRegistry.h"

#include <gtest/gtest.h>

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
