#pragma once
// A machine for the shell's tests: its own registry hives, an installation
// folder whose Bin/ holds the error log, a fixed clock, and an application
// context whose error module is VelUtilities' English satellite. A second
// fresh folder is the current one and the default installation (BEACON_ROOT),
// whose Bin/ gets the log while the registry names no installation.
#include "app/shell/frame/AppContext.h"
#include "VelUtilities/Locale.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Files.h"
#include "testing/ScopedEnv.h"
#include "testing/TempRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

namespace shell_testing {

inline const std::string kAppKey = "Software\\Corvane\\Beacon\\CurrentVersion";

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(VelUtilities::SetLocale(1033));
        context.hErrorModule = VelUtilities::GetErrorModule();
        context.lcid = 1033;
        ASSERT_EQ(platform::sys::CreateDirectories(install.File("Bin")), ERROR_SUCCESS);
        ASSERT_EQ(platform::sys::CreateDirectories(folder.File("Bin")), ERROR_SUCCESS);
        oldFolder_ = ::getcwd(nullptr, 0);
        ASSERT_EQ(::chdir(folder.Path().c_str()), 0);
    }
    void TearDown() override
    {
        EXPECT_EQ(::chdir(oldFolder_), 0);
        std::free(oldFolder_);
    }

    // Creates the machine application key with the installation folder.
    void InstallMachineKey()
    {
        ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kAppKey + "\\TargetDir", "PATH", install.Path()),
                  ERROR_SUCCESS);
    }
    std::string Log() const { return beacon::testing::ReadFile(install.File("Bin/ErrorLog.txt")); }
    std::string FolderLog() const { return beacon::testing::ReadFile(folder.File("Bin/ErrorLog.txt")); }
    // Runs `call` and gives the code of the `Ex` it raised, if any.
    template <class Ex, class Call>
    static std::optional<HRESULT> Raised(Call call)
    {
        try {
            call();
        } catch (const Ex& e) {
            return e.GetCode();
        }
        return std::nullopt;
    }
    // One log line as the fixed clock stamps it.
    static std::string Line(const std::string& code, const std::string& message)
    {
        return "3/7/2002\t10:20:30\t" + code + "\t" + message + "\n";
    }

    beacon::testing::TempRegistry registry;
    beacon::testing::TempDir install;
    beacon::testing::TempDir folder;
    beacon::testing::ScopedEnv defaultRoot{"BEACON_ROOT", folder.Path().c_str()};
    platform::sys::ScopedClock clock{platform::sys::MakeDate(2002, 3, 7, 10, 20, 30)};
    S_APP_CONTEXT context;

private:
    char* oldFolder_ = nullptr;
};

} // namespace shell_testing
