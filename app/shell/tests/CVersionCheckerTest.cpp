// The start-up version check against the machine key "Versions": recorded
// texts compared exactly, each failure with its log lines, and a tree laid
// out by the installer.
#include "app/shell/registry/CVersionChecker.h"
#include "app/shell/tests/ShellFixture.h"

#include <cstdlib>
#include <sys/wait.h>
#include <utility>
#include <variant>
#include <vector>

using platform::registry::RegPutString;
using shell_testing::kAppKey;

namespace {

const std::string kVersions = kAppKey + "\\Versions";

struct Passed {};
struct VersionFailure {
    DWORD code;
};
struct RegistryFailure {
    HRESULT code;
};
using Outcome = std::variant<Passed, VersionFailure, RegistryFailure>;

// Passed carries no value, so equal indexes are enough for it; the other two must also agree on
// the code. Testing the index first means std::get on b cannot throw, since b then holds the same
// alternative as a.
bool operator==(const Outcome& a, const Outcome& b)
{
    if (a.index() != b.index()) return false;
    if (auto* v = std::get_if<VersionFailure>(&a)) return v->code == std::get<VersionFailure>(b).code;
    if (auto* r = std::get_if<RegistryFailure>(&a)) return r->code == std::get<RegistryFailure>(b).code;
    return true;
}

std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    if (auto* v = std::get_if<VersionFailure>(&o)) return out << "ExVersion " << v->code;
    if (auto* r = std::get_if<RegistryFailure>(&o)) return out << "ExRegistry " << std::hex << r->code;
    return out << "passed";
}

class CVersionCheckerTest : public shell_testing::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        InstallMachineKey();
    }
    // Turns the exceptions of one complete check into a value the tables can compare. The registry
    // is initialized again on every call, inside the try block, so an exception from that step is
    // reported like one from the checker.
    Outcome Check()
    {
        try {
            context.registry.Initialize();
            CVersionChecker checker(&context);
            EXPECT_EQ(checker.Check(), TRUE);
            return Passed{};
        } catch (const ExVersion& e) {
            return VersionFailure{static_cast<DWORD>(e.GetCode())};
        } catch (const ExRegistry& e) {
            return RegistryFailure{e.GetCode()};
        }
    }
};

} // namespace

TEST_F(CVersionCheckerTest, ComparesEachRecordedVersionExactly)
{
    const std::string missing = install.File("Bin/VelMissing.so");
    const std::string good = MODULE_3_0_0_12;
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> recorded; // file -> version text; none: no key
        Outcome outcome;
        std::string log;
    } cases[] = {
        {"same version", {{good, "3.0.0.12"}}, Passed{}, ""},
        {"leading zero",
         {{good, "3.00.0.12"}},
         VersionFailure{0},
         Line("Invalid Version", good + "  3.0.0.12 - 3.00.0.12")},
        {"trailing blank",
         {{good, "3.0.0.12 "}},
         VersionFailure{0},
         Line("Invalid Version", good + "  3.0.0.12 - 3.0.0.12 ")},
        {"older file",
         {{MODULE_3_0_0_11, "3.0.0.12"}},
         VersionFailure{0},
         Line("Invalid Version", std::string(MODULE_3_0_0_11) + "  3.0.0.11 - 3.0.0.12")},
        {"missing file",
         {{good, "3.0.0.12"}, {missing, "3.0.0.12"}},
         VersionFailure{ERROR_FILE_NOT_FOUND},
         Line("GetFileVersionInfoSize - failed: ", missing)},
        {"unstamped file",
         {{UNSTAMPED_MODULE, "1.0.0.0"}},
         VersionFailure{ERROR_RESOURCE_TYPE_NOT_FOUND},
         Line("GetFileVersionInfoSize - failed: ", UNSTAMPED_MODULE)},
        {"stamp without language",
         {{MODULE_WITHOUT_LANGUAGE, "3.0.0.12"}},
         VersionFailure{0},
         Line("ExVersion", "CVersionInfo::BuildLangCodePage - Unable to get translation data")},
        {"first difference in enumeration order",
         {{MODULE_3_0_0_11, "9.9.9.9"}, {good, "1.1.1.1"}},
         VersionFailure{0},
         Line("Invalid Version", std::string(MODULE_3_0_0_11) + "  3.0.0.11 - 9.9.9.9")},
        {"empty key", {}, Passed{}, ""},
    };
    for (const auto& c : cases) {
        beacon::testing::TempRegistry hives; // a machine of its own
        // SetUp installed the machine key in another registry; the row's own one needs it before
        // Versions is created.
        InstallMachineKey();
        platform::registry::RegKey key;
        // Created even when the row records nothing: the last row tests a key without values,
        // which passes, while an absent key is a registry failure in the next test.
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kVersions), ERROR_SUCCESS);
        // Written in table order. Where both recorded versions differ, only the entry written
        // first may appear in the log, because the check ends at its first failure.
        for (const auto& [file, version] : c.recorded) ASSERT_EQ(key.SetString(file, version), ERROR_SUCCESS);
        // Drops what the previous row logged, so that Log() is compared with the lines of this row
        // alone.
        std::remove(install.File("Bin/ErrorLog.txt").c_str());
        EXPECT_EQ(Check(), c.outcome) << c.what;
        EXPECT_EQ(Log(), c.log) << c.what;
    }
}

TEST_F(CVersionCheckerTest, NoVersionsKeyIsARegistryFailure)
{
    EXPECT_EQ(Check(), Outcome(RegistryFailure{E_GEN_KEY_FAILED_OPEN}));
    EXPECT_EQ(Log(), Line("E_GEN_KEY_FAILED_OPEN", "Versions") +
                         Line("0xcf1f0005", "The application key or one of its sub-keys cannot be opened. "
                                            "[ExRegistry in COrvRegistry::OpenSubKey]"));
}

TEST_F(CVersionCheckerTest, AnInstalledTreePassesUntilAModuleIsSwapped)
{
    const std::string module = install.File("Bin/VelReport.so");
    ASSERT_EQ(platform::sys::CopyFile(MODULE_3_0_0_12, module, false), ERROR_SUCCESS);
    // BEACON_BIN_DIR has to be set: the result of getenv goes straight into a std::string, which
    // cannot be built from a null pointer.
    ASSERT_EQ(platform::sys::CopyFile(std::string(std::getenv("BEACON_BIN_DIR")) + "/libplatform_sys.so",
                                      install.File("Bin/libplatform_sys.so"), false),
              ERROR_SUCCESS);
    // The quotes keep a path with blanks in one argument. The output is discarded, so the exit
    // status is all the test learns from the installer.
    const std::string command =
        "'" + std::string(std::getenv("BEACON_BIN_DIR")) + "/VelInstall' '" + install.Path() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    // The test never creates Versions, so a pass needs the key to come from the installer. An
    // empty key would pass too; the swap below proves that the module's version was recorded.
    EXPECT_EQ(Check(), Outcome(Passed{}));

    ASSERT_EQ(platform::sys::CopyFile(MODULE_3_0_0_11, module, false), ERROR_SUCCESS);
    EXPECT_EQ(Check(), Outcome(VersionFailure{0}));
    EXPECT_EQ(Log(), Line("Invalid Version", module + "  3.0.0.11 - 3.0.0.12"));
}
