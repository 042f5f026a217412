// The installer and the registration tool, run as programs on a temporary
// installation tree and registry.
#include "platform/com/Activation.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/Files.h"
#include "platform/sys/VersionStamp.h"
#include "platform/registry/Hive.h"
#include "testing/HiveCuts.h"
#include "testing/TempRegistry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

using platform::registry::RegGetDword;
using platform::registry::RegGetString;

namespace {

const std::string kApp = "SOFTWARE\\Corvane\\Beacon\\CurrentVersion";
// The registration tests' server library (its identifier as in its script).
const CLSID kServerClsid = "{0E7C1F40-5B2D-4C8A-A1E3-7D94B6C2F510}"_guid;

// Joins the name to BEACON_BIN_DIR, which must be set because a std::string cannot be built from a
// null pointer. Plain joining lets a caller climb out of the folder, as
// "../tests/RegistrationTestServer.so" does.
std::string Bin(const std::string& name) { return std::string(std::getenv("BEACON_BIN_DIR")) + "/" + name; }

// Gives the exit code of the command, or -1 when it did not end by exiting. std::system returns a
// wait status, where exit code 1 typically reads as 256, so it has to be decoded before a test can
// compare it.
int RunCommand(const std::string& command)
{
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Keeps spaces and shell characters in a path literal. The text must not contain a single quote,
// which would end the quoting early.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

class VelInstallTest : public ::testing::Test {
protected:
    // Gives each test a fresh Bin/ with one library that registers a class and one that has
    // nothing to register, so that a plain installation meets both cases. A failed assertion here
    // keeps the test body from running.
    void SetUp() override
    {
        ASSERT_EQ(platform::sys::CreateDirectories(root.File("Bin")), ERROR_SUCCESS);
        server = root.File("Bin/RegistrationTestServer.so");
        ASSERT_EQ(platform::sys::CopyFile(Bin("../tests/RegistrationTestServer.so"), server, false), ERROR_SUCCESS);
        // A library without entry points is left alone.
        ASSERT_EQ(platform::sys::CopyFile(Bin("libplatform_sys.so"), root.File("Bin/libplatform_sys.so"), false),
                  ERROR_SUCCESS);
    }
    // Exit codes the tests rely on: 0 when the steps succeed, 1 when a step fails, 2 when the
    // given root does not exist.
    int Install() { return RunCommand(Quote(Bin("VelInstall")) + " " + Quote(root.Path())); }

    // The installer runs as a separate process, yet the tests see its results through this
    // registry, and what they put there beforehand is seen by the installer.
    beacon::testing::TempRegistry registry;
    beacon::testing::TempDir root;
    std::string server;
};

} // namespace

TEST_F(VelInstallTest, RegistersServersAndWritesDefaults)
{
    ASSERT_EQ(Install(), 0);
    std::string path;
    ASSERT_EQ(platform::com::ServerPathOf(kServerClsid, path), S_OK);
    // The registered path must be that of the copy in the temporary tree, not of the built library
    // it was copied from.
    EXPECT_EQ(path, server);
    DWORD locale = 0;
    EXPECT_EQ(RegGetDword(HKEY_LOCAL_MACHINE, kApp + "\\Language", "Locale", locale), ERROR_SUCCESS);
    EXPECT_EQ(locale, 1033u);
    std::string text;
    EXPECT_EQ(RegGetString(HKEY_LOCAL_MACHINE, kApp + "\\TargetDir", "PATH", text), ERROR_SUCCESS);
    EXPECT_EQ(text, root.Path());
    EXPECT_EQ(RegGetString(HKEY_LOCAL_MACHINE, kApp + "\\Database", "Path", text), ERROR_SUCCESS);
    EXPECT_EQ(text, root.File("Data/Beacon.db"));
    EXPECT_EQ(RegGetString(HKEY_LOCAL_MACHINE, kApp + "\\Database", "Lock", text), ERROR_SUCCESS);
    EXPECT_EQ(text, root.File("Data/Beacon.lock"));
    EXPECT_TRUE(platform::sys::DirectoryExists(root.File("Data")));
    for (const char* link : {"\\WebLinks\\1", "\\WebLinks\\2"}) {
        // Filled beforehand so that the comparison with "" shows that the value was read as empty,
        // not that the variable was left untouched.
        text = "x";
        EXPECT_EQ(RegGetString(HKEY_LOCAL_MACHINE, kApp + link, "URL", text), ERROR_SUCCESS) << link;
        EXPECT_EQ(text, "") << link; // no address until one is set
    }
}

TEST_F(VelInstallTest, TheConverterKeyNamesBinAndAValueSetBeforeStays)
{
    ASSERT_EQ(Install(), 0);
    std::string text;
    EXPECT_EQ(RegGetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\VelKjfConv", "BinPath", text), ERROR_SUCCESS);
    EXPECT_EQ(text, root.File("Bin"));
    // Replaces the installed value with one the installer would not write itself, so the second
    // run can be seen to keep it.
    ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\VelKjfConv", "BinPath", "/data/lorant"),
              ERROR_SUCCESS);
    ASSERT_EQ(Install(), 0);
    EXPECT_EQ(RegGetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\VelKjfConv", "BinPath", text), ERROR_SUCCESS);
    EXPECT_EQ(text, "/data/lorant");
}

TEST_F(VelInstallTest, InstallingAgainKeepsSettingsAndChangesNothing)
{
    ASSERT_EQ(Install(), 0);
    // 1031 differs from the default of 1033, so a second run that wrote the default again would
    // show.
    ASSERT_EQ(platform::registry::RegPutDword(HKEY_LOCAL_MACHINE, kApp + "\\Language", "Locale", 1031), ERROR_SUCCESS);
    ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kApp + "\\WebLinks\\2", "URL",
                                               "https://www.example.com/"),
              ERROR_SUCCESS);
    // Taken after both settings are changed, so the baseline holds them. Comparing the whole file
    // also covers values no test reads by name: a DriverKey drawn anew at random, for instance,
    // would make the bytes differ.
    std::string before = beacon::testing::ReadFile(registry.MachineHive());
    ASSERT_EQ(Install(), 0);
    EXPECT_EQ(beacon::testing::ReadFile(registry.MachineHive()), before);
    DWORD locale = 0;
    EXPECT_EQ(RegGetDword(HKEY_LOCAL_MACHINE, kApp + "\\Language", "Locale", locale), ERROR_SUCCESS);
    EXPECT_EQ(locale, 1031u);
    std::string link;
    EXPECT_EQ(RegGetString(HKEY_LOCAL_MACHINE, kApp + "\\WebLinks\\2", "URL", link), ERROR_SUCCESS);
    EXPECT_EQ(link, "https://www.example.com/");
}

TEST_F(VelInstallTest, ListsTheMeterDriversInBinKeepingValuesSetBefore)
{
    // Of the driver files in the installer's table, VelRVL32.so and VelTLN32.so are not copied,
    // which leaves gaps at places 2 and 3.
    const std::string drivers = "SOFTWARE\\Corvane\\VELCOM32";
    for (const char* file : {"VelSLN32.so", "VelHVX32.so", "VelMRD32.so", "VelBRS32.so", "VelBRP32.so", "VelTSR32.so"})
        ASSERT_EQ(platform::sys::CopyFile(Bin(file), root.File(std::string("Bin/") + file), false), ERROR_SUCCESS);
    // This also creates the meter's subkey before the installer runs. Values are kept one by one,
    // so the installer must leave SortOrder at 9 and still add the missing "Driver" beside it.
    ASSERT_EQ(platform::registry::RegPutDword(HKEY_LOCAL_MACHINE, drivers + "\\Halvex Dravo", "SortOrder", 9),
              ERROR_SUCCESS);
    ASSERT_EQ(platform::registry::RegPutDword(HKEY_LOCAL_MACHINE, drivers, "DriverKey", 42), ERROR_SUCCESS);
    ASSERT_EQ(Install(), 0);

    // SortOrder is the place in the installer's table, counted over absent drivers too:
    // VelMRD32.so is the third file copied but gets 5. VelBRS32.so stands in the table twice and
    // so yields two meters, 6 and 7. Halvex Dravo would get 4 but keeps its 9, which Glimra
    // Tessera then shares, as the installer does not look for duplicates.
    const struct {
        const char* meter;
        const char* driver; // null: no subkey
        DWORD sortOrder;
    } cases[] = {
        {"Glimra Solenne", "VelSLN32.so", 1},
        {"Glimra Ravel", nullptr, 0},
        {"Glimra Meridel & Tellin", nullptr, 0},
        {"Halvex Dravo", "VelHVX32.so", 9},
        {"Glimra Meridel", "VelMRD32.so", 5},
        {"Glimra Brisa", "VelBRS32.so", 6},
        {"Glimra Lumo", "VelBRS32.so", 7},
        {"Glimra Brisa Plus", "VelBRP32.so", 8},
        {"Glimra Tessera", "VelTSR32.so", 9},
    };
    for (const auto& c : cases) {
        std::string text;
        DWORD order = 0;
        const LONG found = RegGetString(HKEY_LOCAL_MACHINE, drivers + "\\" + c.meter, "Driver", text);
        // Checks both directions at once: a meter whose driver is present must have the value, and
        // one listed with null must not.
        EXPECT_EQ(found == ERROR_SUCCESS, c.driver != nullptr) << c.meter;
        if (!c.driver) continue;
        EXPECT_EQ(text, c.driver) << c.meter;
        EXPECT_EQ(RegGetDword(HKEY_LOCAL_MACHINE, drivers + "\\" + c.meter, "SortOrder", order), ERROR_SUCCESS);
        EXPECT_EQ(order, c.sortOrder) << c.meter;
    }
    DWORD key = 0;
    EXPECT_EQ(RegGetDword(HKEY_LOCAL_MACHINE, drivers, "DriverKey", key), ERROR_SUCCESS);
    EXPECT_EQ(key, 42u);
}

TEST_F(VelInstallTest, RemovesTheRetiredReportStandInWithItsBundlesBeforeRegistering)
{
    // An earlier installation's stand-in (unloadable here, as a newer build's
    // libraries may make it) and its bundles; another module's bundle stays.
    for (const char* file : {"Bin/VelReportStandIn.so", "Bin/VelReportStandInENU.rcc", "Bin/VelReportStandInENG.rcc",
                             "Bin/VelGridReportsENU.rcc"})
        root.WriteFile(file, "old");
    ASSERT_EQ(Install(), 0);
    for (const char* gone : {"Bin/VelReportStandIn.so", "Bin/VelReportStandInENU.rcc", "Bin/VelReportStandInENG.rcc"})
        EXPECT_FALSE(platform::sys::FileExists(root.File(gone))) << gone;
    // Its name does not begin with the retired module's name, so the bundle rule, which wants that
    // name plus seven characters such as "ENU.rcc", passes it over.
    EXPECT_TRUE(platform::sys::FileExists(root.File("Bin/VelGridReportsENU.rcc")));
    std::string path;
    EXPECT_EQ(platform::com::ServerPathOf(kServerClsid, path), S_OK);
}

TEST_F(VelInstallTest, BrokenLibraryFailsTheInstallationButNotTheOtherSteps)
{
    // "Broken.so" sorts before "RegistrationTestServer.so", so finding the server registered below
    // shows that the loop went on after the failed load.
    root.WriteFile("Bin/Broken.so", "not a library");
    EXPECT_EQ(Install(), 1);
    std::string path;
    EXPECT_EQ(platform::com::ServerPathOf(kServerClsid, path), S_OK);
    std::string text;
    // The registry defaults are written by another step than the one that failed, so this value
    // shows that the installer carried on with its remaining steps.
    EXPECT_EQ(RegGetString(HKEY_LOCAL_MACHINE, kApp + "\\TargetDir", "PATH", text), ERROR_SUCCESS);
    // The folder "none" was not created. A root that is missing gives 2, distinct from the 1 of a
    // failed step.
    EXPECT_EQ(RunCommand(Quote(Bin("VelInstall")) + " " + Quote(root.File("none"))), 2);
}

TEST_F(VelInstallTest, RegisterToolRegistersAndUnregisters)
{
    // No installation is run in this test, so the registration found below can come only from the
    // tool.
    std::string tool = Quote(Bin("VelRegister"));
    ASSERT_EQ(RunCommand(tool + " " + Quote(server)), 0);
    std::string path;
    EXPECT_EQ(platform::com::ServerPathOf(kServerClsid, path), S_OK);
    ASSERT_EQ(RunCommand(tool + " -u " + Quote(server)), 0);
    // The library file is still in place; what -u takes away is the class's registration.
    EXPECT_EQ(platform::com::ServerPathOf(kServerClsid, path), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(RunCommand(tool + " " + Quote(root.File("Bin/libplatform_sys.so"))), 1); // no entry points
    EXPECT_EQ(RunCommand(tool + " " + Quote(root.File("Bin/missing.so"))), 1);
    // Without a path the tool reports wrong usage with 2, whereas a library it cannot register
    // gives 1.
    EXPECT_EQ(RunCommand(tool), 2);
}

TEST_F(VelInstallTest, RecordsTheVersionOfEveryStampedFileAndCreatesTheEmptySettingKeys)
{
    // Value names under this key are full file paths. The three entries put in beforehand each
    // test one rule: an outdated version of a present file is replaced, the entry of a file gone
    // from this Bin/ is dropped, and an entry for a path outside this installation is kept.
    const std::string versions = kApp + "\\Versions";
    const std::string stamped = root.File("Bin/libplatform_sys.so");
    const std::string elsewhere = "/opt/other/Bin/Kept.so";
    root.WriteFile("Bin/ErrorLog.txt", "a text file has no version\n");
    ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, versions, stamped, "0.0.0.1"), ERROR_SUCCESS);
    ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, versions, root.File("Bin/Gone.so"), "1.0.0.0"),
              ERROR_SUCCESS);
    ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, versions, elsewhere, "2.0.0.0"), ERROR_SUCCESS);
    ASSERT_EQ(Install(), 0);

    platform::sys::VersionStamp stamp;
    ASSERT_EQ(platform::sys::ReadVersionStamp(stamped, stamp), ERROR_SUCCESS);
    platform::registry::RegKey key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, versions), ERROR_SUCCESS);
    std::vector<std::string> names;
    // The vectors are compared in order as well as content, so the refreshed entry must still come
    // ahead of the foreign one.
    ASSERT_EQ(key.ValueNames(names), ERROR_SUCCESS);
    // The unstamped server library, the text file and the file that is gone are not listed.
    EXPECT_EQ(names, (std::vector<std::string>{stamped, elsewhere}));
    std::string text;
    EXPECT_EQ(key.QueryString(stamped, text), ERROR_SUCCESS);
    // The expected text is built from the stamp in the file itself, so the test does not need
    // changing when the version of the library does.
    EXPECT_EQ(text, platform::sys::FormatVersion(stamp.fileVersionMS, stamp.fileVersionLS));
    EXPECT_EQ(key.QueryString(elsewhere, text), ERROR_SUCCESS);
    EXPECT_EQ(text, "2.0.0.0");

    // The keys must exist although they hold nothing, so opening them is asserted first, and then
    // both their values and their subkeys are checked to be empty.
    for (const char* empty : {"AutoImport", "PrepareMeter"}) {
        platform::registry::RegKey sub;
        ASSERT_EQ(sub.Open(HKEY_LOCAL_MACHINE, kApp + "\\" + empty), ERROR_SUCCESS) << empty;
        std::vector<std::string> inside;
        EXPECT_EQ(sub.ValueNames(inside), ERROR_SUCCESS);
        EXPECT_TRUE(inside.empty()) << empty;
        EXPECT_EQ(sub.SubKeyNames(inside), ERROR_SUCCESS);
        EXPECT_TRUE(inside.empty()) << empty;
    }
}

namespace {

// What the installer says on its error output, and its exit code.
int InstallSaying(const std::string& arguments, std::string& said)
{
    said.clear();
    // The order of the redirections matters: error output is first sent to the pipe and then
    // standard output is discarded. The other way round, both would go to /dev/null. The arguments
    // are passed on as given, so callers quote paths themselves and can put options before them.
    FILE* out = ::popen((Quote(Bin("VelInstall")) + " " + arguments + " 2>&1 >/dev/null").c_str(), "r");
    if (!out) return -1;
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) said.append(buffer, n);
    // pclose waits for the installer to end and returns a wait status, decoded as in RunCommand.
    const int status = ::pclose(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One hive file to damage and the way to damage it. The pointer refers to an entry of kHiveCuts
// and does not own it, so a case must be made from the table's own element, not from a copy in a
// loop variable.
struct DamagedCase {
    platform::registry::Hive hive;
    const beacon::testing::HiveCut* cut;
};

// GoogleTest finds this by argument-dependent lookup and so must have it in the type's namespace.
// Without it, a failing case would be shown as raw bytes instead of by hive and cut.
void PrintTo(const DamagedCase& c, std::ostream* os)
{
    *os << (c.hive == platform::registry::Hive::Machine ? "machine hive, " : "user hive, ") << c.cut->name;
}

std::vector<DamagedCase> DamagedCases()
{
    std::vector<DamagedCase> cases;
    // Every cut of the machine hive, which the installer writes; the user
    // hive as a power cut left it (the hive itself is covered by every cut in
    // the registry's own tests).
    for (const auto& cut : beacon::testing::kHiveCuts) cases.push_back({platform::registry::Hive::Machine, &cut});
    // Relies on the power cut being the first entry of kHiveCuts; reordering that table would
    // change which damage the user hive gets.
    cases.push_back({platform::registry::Hive::User, &beacon::testing::kHiveCuts[0]});
    return cases;
}

// Reuses the prepared tree and registry of VelInstallTest and adds the parameter that TEST_P reads
// with GetParam.
class VelInstallOnADamagedHive : public VelInstallTest, public ::testing::WithParamInterface<DamagedCase> {};

} // namespace

// Installing again over a damaged hive sets it aside, says so naming the
// file, its line and the kept copy, and ends with a hive that works: the
// machine hive with the installation's settings, the user hive afresh.
TEST_P(VelInstallOnADamagedHive, SetsItAsideSayingWhereAndInstalls)
{
    using platform::registry::Hive;
    const Hive hive = GetParam().hive;
    // The first installation fills the machine hive and the next statement the user hive, so
    // whichever file the case picks has contents to damage.
    ASSERT_EQ(Install(), 0);
    ASSERT_EQ(platform::registry::RegPutString(HKEY_CURRENT_USER, kApp + "\\Settings", "WindowPos", "10 20 800 600"),
              ERROR_SUCCESS);
    const std::string path = hive == Hive::Machine ? registry.MachineHive() : registry.UserHive();
    std::size_t line = 0;
    // Returns the damaged text and sets the line at which the damage is expected to be reported,
    // which the message is checked against below.
    const std::string damaged = GetParam().cut->damage(beacon::testing::ReadFile(path), line);
    ASSERT_EQ(platform::sys::WriteFileAtomically(path, damaged), ERROR_SUCCESS);

    std::string said;
    // Setting a damaged hive aside counts as a repair, not a failure: the exit code stays 0 and
    // the message on the error output is what tells of it.
    EXPECT_EQ(InstallSaying(Quote(root.Path()), said), 0) << said;
    EXPECT_NE(said.find("registry file " + path + " is damaged at line " + std::to_string(line) + " ("),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("it is kept as " + path + ".damaged"), std::string::npos) << said;
    // The kept copy must match the damaged file byte for byte, so nothing that could still be
    // recovered from it is lost.
    EXPECT_EQ(beacon::testing::ReadFile(path + ".damaged"), damaged);
    DWORD locale = 0;
    // In the machine cases this value was in the file set aside, so finding it again shows that
    // the steps wrote their defaults into the new hive.
    EXPECT_EQ(RegGetDword(HKEY_LOCAL_MACHINE, kApp + "\\Language", "Locale", locale), ERROR_SUCCESS);
    std::string text;
    EXPECT_EQ(RegGetString(HKEY_LOCAL_MACHINE, kApp + "\\Database", "Path", text), ERROR_SUCCESS);
    EXPECT_EQ(text, root.File("Data/Beacon.db"));
    // The user's settings start afresh; the other hive is left as it was.
    EXPECT_EQ(RegGetString(HKEY_CURRENT_USER, kApp + "\\Settings", "WindowPos", text),
              hive == Hive::User ? static_cast<LONG>(ERROR_FILE_NOT_FOUND) : static_cast<LONG>(ERROR_SUCCESS));
}

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique. The first cut is used for both hives, so the prefix is what keeps its two cases apart.
INSTANTIATE_TEST_SUITE_P(Cuts, VelInstallOnADamagedHive, ::testing::ValuesIn(DamagedCases()),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) {
                             return std::string(info.param.hive == platform::registry::Hive::Machine ? "Machine_"
                                                                                                      : "User_") +
                                    beacon::testing::TestNameFrom(info.param.cut->name);
                         });

// The registry steps alone, as the program runs them after setting a damaged
// machine hive aside: the registrations and defaults are written, the
// database is neither made nor opened, and the user hive is left alone.
TEST_F(VelInstallTest, TheRegistryStepsWriteTheMachineHiveOnly)
{
    // The section line lacks its closing bracket, so this user hive is damaged. A run that loaded
    // it would set it aside and report it, as the tests above show for a full installation, and
    // the comparison at the end would fail.
    ASSERT_EQ(platform::sys::WriteFileAtomically(registry.UserHive(), "Beacon Registry 1\n[Software\n"), ERROR_SUCCESS);
    std::string said;
    ASSERT_EQ(InstallSaying("--registry " + Quote(root.Path()), said), 0) << said;
    std::string path;
    ASSERT_EQ(platform::com::ServerPathOf(kServerClsid, path), S_OK);
    EXPECT_EQ(path, server);
    std::string text;
    EXPECT_EQ(RegGetString(HKEY_LOCAL_MACHINE, kApp + "\\Database", "Path", text), ERROR_SUCCESS);
    EXPECT_EQ(text, root.File("Data/Beacon.db"));
    // The "Path" value names the database, but the file itself must not exist, which shows that
    // the step that creates it was left out of this run.
    EXPECT_FALSE(platform::sys::FileExists(root.File("Data/Beacon.db")));
    EXPECT_EQ(beacon::testing::ReadFile(registry.UserHive()), "Beacon Registry 1\n[Software\n");
}
