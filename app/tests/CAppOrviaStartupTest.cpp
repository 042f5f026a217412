// Start-up and shut-down of the application object on an installed tree:
// every way start-up ends with its log line and message, the screen and disk
// limits, and what the shut-down closes.
#include "AppFixture.h"

#include "VelDBAccess/VelDBAccess.h"
#include "VelUtilities/Locale.h"
#include "app/shell/frame/CFrameOrvia.h"
#include "app/shell/frame/CWndSplashScreen.h"
#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/Recordset.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/registry/Hive.h"
#include "platform/sys/FileFaults.h"
#include "platform/sys/SingleInstance.h"
#include "testing/FileCallFaults.h"
#include "testing/FreshProcess.h"
#include "testing/HiveCuts.h"
#include "testing/OtherDatabaseProgram.h"
#include "testing/PausedProcess.h"
#include "testing/ScopedEnv.h"

#include <QAction>
#include <QMenuBar>
#include <QMessageBox>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using app_testing::AppFixture;
using app_testing::RecordingApp;
using Message = std::pair<std::uint32_t, std::uint32_t>;
using Messages = std::vector<Message>;

namespace {

// The messages shown, for failure reports.
std::string Describe(const Messages& messages)
{
    std::string text;
    char line[40];
    for (const Message& m : messages) {
        std::snprintf(line, sizeof line, "message 0x%08X type 0x%05X\n", m.first, m.second);
        text += line;
    }
    return text;
}

// Whether nobody holds the database's lock file.
bool LockIsFree(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return true;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

class StartupTest : public AppFixture {
protected:
    // Starts the program on a German desktop and checks what it shows and logs.
    void StartInGerman();
    // An installation whose installer the start can run (with BEACON_ROOT
    // naming the test's folder): the installed tree's programs, modules and
    // bundles in this test's folder, the program started from there.
    void RunFromOwnInstallation()
    {
        for (const auto& entry : std::filesystem::directory_iterator(root + "/Bin"))
            if (entry.is_regular_file() && entry.path().filename() != "ErrorLog.txt")
                std::filesystem::create_symlink(entry.path(), machine.File("Bin/" + entry.path().filename().string()));
        program = machine.File("Bin/VelBeacon");
    }
    // Ends the application a test started, as the fixture does at its end.
    void EndStartedApp()
    {
        if (QWidget* frame = app->GetFrame()) frame->hide();
        app->ExitInstance();
        app.reset();
    }
};

// What a row may change before start-up: the test's files and the program file.
struct Arrangement {
    std::string root;     // the installed tree
    std::string folder;   // the test's installation folder
    std::string database; // the test's database and lock file
    std::string lock;
    std::string program;
    int heldLock = -1; // a descriptor holding the lock file, if the row takes it
    // Another program holding the database file, if the row starts one.
    std::shared_ptr<beacon::testing::OtherDatabaseProgram> other;
};

void DeleteMachineValue(const std::string& subKey, const std::string& name)
{
    platform::registry::RegKey key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, app_testing::kAppKey + "\\" + subKey, KEY_ALL_ACCESS), ERROR_SUCCESS);
    ASSERT_EQ(key.DeleteValue(name), ERROR_SUCCESS);
}

void DeleteMachineKey(const std::string& key)
{
    ASSERT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, (app_testing::kAppKey + "\\" + key).c_str()), ERROR_SUCCESS);
}

// One way start-up ends: what the machine lacks, the log line it leaves (""
// for none of the program's own), and the message (0 for the built-in
// resources-missing box).
struct EndCase {
    const char* name;
    std::function<void(Arrangement&)> arrange;
    std::string logged;
    std::uint32_t message;
    std::uint32_t type;
    // A file the database engine refuses to open leaves the broker's lock held
    // (the program ends at once, which frees it).
    bool lockFreed = true;
};

class StartupEnds : public StartupTest, public ::testing::WithParamInterface<EndCase> {};

const EndCase kEndCases[] = {
    {"database path missing", [](Arrangement&) { DeleteMachineValue("Database", "Path"); }, "",
     CAppOrvia::MSG_DATABASE_ERROR_7, 0x20004},
    {"database in use",
     [](Arrangement& a) {
         a.heldLock = ::open(a.lock.c_str(), O_RDWR | O_CLOEXEC);
         ASSERT_EQ(::flock(a.heldLock, LOCK_EX | LOCK_NB), 0);
     },
     // This start holds the installation's lock, so another program has the file.
     "\tE_DBA_DATABASE_ACCESS_DENIED\tUnknown error 0x8FEA0008\n", CAppOrvia::MSG_DATABASE_IN_USE, 0x10004},
    // A shell or a backup tool holding the file exclusively past the open's
    // wait: the file is intact and in use, not damaged.
    {"database locked by another program",
     [](Arrangement& a) {
         a.other = std::make_shared<beacon::testing::OtherDatabaseProgram>(a.database);
         ASSERT_EQ((*a.other)("sql BEGIN EXCLUSIVE"), "ok");
     },
     "\t0xcfea0001\t [Unknown error 0xCFEA0001]\n", CAppOrvia::MSG_DATABASE_IN_USE, 0x10004},
    // A database a later version of the program made (its schema newer than
    // this program's scripts): not damaged, and told so.
    {"database of a newer version",
     [](Arrangement& a) {
         beacon::testing::OtherDatabaseProgram other(a.database);
         ASSERT_EQ(other("sql PRAGMA user_version = 9999"), "ok");
     },
     "\t0xcfea0001\t [Unknown error 0xCFEA0001]\n", CAppOrvia::MSG_DATABASE_NEWER, 0x20004},
    {"lock file missing", [](Arrangement& a) { ::unlink(a.lock.c_str()); },
     "Database initialization reported file missing in CAppOrvia::InitInstance]\n", CAppOrvia::MSG_STARTUP_FAILED,
     0x20014},
    {"database file missing", [](Arrangement& a) { ::unlink(a.database.c_str()); },
     "Database initialization reported file missing in CAppOrvia::InitInstance]\n", CAppOrvia::MSG_STARTUP_FAILED,
     0x20014},
    {"database write protected", [](Arrangement& a) { ::chmod(a.database.c_str(), 0444); }, "",
     CAppOrvia::MSG_DATABASE_ERROR_C, 0x20004},
    {"no database of this program", // an empty file opens as a database without tables
     [](Arrangement& a) { ASSERT_EQ(platform::sys::WriteFileAtomically(a.database, ""), 0u); },
     "\t0xcfea0001\t [Unknown error 0xCFEA0001]\n", CAppOrvia::MSG_DATABASE_DAMAGED, 0x20004},
    {"random bytes",
     [](Arrangement& a) {
         std::string bytes(8192, '\0');
         for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919u + 13u) % 251u);
         ASSERT_EQ(platform::sys::WriteFileAtomically(a.database, bytes), 0u);
     },
     "\t0xcfea0001\t [Unknown error 0xCFEA0001]\n", CAppOrvia::MSG_DATABASE_DAMAGED, 0x20004, false},
    {"cut short",
     [](Arrangement& a) { ASSERT_EQ(::truncate(a.database.c_str(), 4096), 0); },
     "\t0xcfea0001\t [Unknown error 0xCFEA0001]\n", CAppOrvia::MSG_DATABASE_DAMAGED, 0x20004, false},
    {"system data store not registered",
     [](Arrangement&) {
         ASSERT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, "CLSID\\{1550D803-03EC-11D4-9DFC-00E029102EFB}"), ERROR_SUCCESS);
     },
     "[CreateInstance CoOrviaData failed]\n", CAppOrvia::MSG_UNEXPECTED_ERROR, 0x20004},
    {"navigation fails",
     [](Arrangement&) {
         ASSERT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, "CLSID\\{0455DC40-8DAF-11D4-9EB6-00E029102EFB}"), ERROR_SUCCESS);
     },
     "[ExNavigation in CAppOrvia::InitInstance]\n", CAppOrvia::MSG_STARTUP_FAILED, 0x20014},
    {"no language key", [](Arrangement&) { DeleteMachineKey("Language"); },
     "[ExRegistry in CAppOrvia::InitInstance]\n", 0, 0},
    {"no program satellite",
     [](Arrangement& a) {
         a.program = a.folder + "/Bin/VelBeacon";
         ASSERT_EQ(platform::sys::WriteFileAtomically(a.program, ""), 0u);
     },
     "[ExResources in CAppOrvia::InitInstance]\n", CAppOrvia::MSG_STARTUP_FAILED, 0x20014},
    {"a file of another version",
     [](Arrangement& a) {
         ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, app_testing::kAppKey + "\\Versions",
                                                    a.root + "/Bin/VelBeacon", "9.9.9.9"),
                   ERROR_SUCCESS);
     },
     "[ExVersion in CAppOrvia::InitInstance]\n", CAppOrvia::MSG_STARTUP_FAILED, 0x20014},
};

TEST_P(StartupEnds, WithItsLogLineAndMessageLeavingNothingOpen)
{
    const EndCase& c = GetParam();
    Arrangement a{root, machine.Path(), DatabasePath(), LockPath(), program, -1, {}};
    c.arrange(a);
    program = a.program;
    if (c.message == 0) answers->Push(platform::ui::ModalAnswers::Click(QMessageBox::Ok));
    EXPECT_FALSE(Start());
    if (c.message == CAppOrvia::MSG_DATABASE_DAMAGED || c.message == CAppOrvia::MSG_DATABASE_IN_USE ||
        c.message == CAppOrvia::MSG_DATABASE_NEWER) {
        // A database file that is no database of this program, is held by another or is newer, is named.
        EXPECT_EQ(app->inserts, (std::vector<std::vector<std::string>>{{a.database}}));
    }
    if (c.message)
        EXPECT_EQ(app->messages, (Messages{{c.message, c.type}}));
    else
        EXPECT_EQ(answers->Titles(), std::vector<QString>{QStringLiteral("Resources Were Not Found")});
    EXPECT_EQ(answers->Unanswered(), 0u);
    const std::string log = Log();
    if (c.logged.empty())
        EXPECT_EQ(log.find("InitInstance"), std::string::npos) << log;
    else
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(CAppOrvia::AccessKey(), 0u);
    if (a.heldLock >= 0) ::close(a.heldLock);
    if (c.lockFreed) {
        EXPECT_TRUE(LockIsFree(LockPath()));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, StartupEnds, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return beacon::testing::TestNameFrom(info.param.name); });

// A user's first start while the user's settings file cannot be written
// (the disk of the home folder full, the folder not the user's to write):
// told by that cause, naming the file, never as a program to reinstall;
// the database is not opened and no settings file is left. With the cause
// gone the next start makes the file and starts.
TEST_F(StartupTest, UserSettingsThatCannotBeWrittenAreToldByTheirCause)
{
    const struct {
        const char* name;
        DWORD error;
        const char* words;
    } cases[] = {
        {"disk full", ERROR_DISK_FULL, "There is not enough space on the disk."},
        {"access denied", ERROR_ACCESS_DENIED, "Access is denied."},
    };
    ASSERT_NE(StorePatient("Ann", "Able"), 0u);
    const std::string hive = registry.UserHive();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(std::filesystem::exists(hive));
        QString title, told;
        answers->Push([&](QDialog& dialog) {
            title = dialog.windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) told = box->text();
            platform::ui::ModalAnswers::Click(QMessageBox::Ok)(dialog);
        });
        {
            platform::sys::ScopedFileFault refused(
                [&](platform::sys::FileOperation operation, const std::string& from, const std::string&) {
                    return operation == platform::sys::FileOperation::Write && from.rfind(hive, 0) == 0
                               ? c.error
                               : DWORD{ERROR_SUCCESS};
                });
            EXPECT_FALSE(Start());
        }
        EXPECT_EQ(title.toStdString(), "Settings Not Written");
        EXPECT_NE(told.toStdString().find(hive + " cannot be written: " + c.words), std::string::npos)
            << told.toStdString();
        EXPECT_EQ(told.toStdString().find("reinstall"), std::string::npos) << told.toStdString();
        EXPECT_EQ(answers->Unanswered(), 0u);
        EXPECT_TRUE(app->messages.empty()) << Describe(app->messages);
        EXPECT_EQ(CAppOrvia::AccessKey(), 0u);
        EXPECT_TRUE(LockIsFree(LockPath()));
        EXPECT_NE(Log().find("The user's settings cannot be written: registry file " + hive), std::string::npos)
            << Log();
        EndStartedApp();
    }
    ASSERT_TRUE(Start()) << Log() << Describe(app->messages);
    EXPECT_TRUE(std::filesystem::exists(hive));
}

// A German desktop, for which no module ships a bundle: every module takes
// its US English texts, so messages and menus have their words, and the error
// log says so once for each module however often it is asked for its texts.
TEST_F(StartupTest, ALanguageWithoutItsBundlesStartsInEnglishLoggingEachModuleOnce)
{
    // The modules keep the first language and satellite they were given for
    // the whole process, as the program runs in one language: the German
    // start meets no language an earlier test set and leaves none behind.
    beacon::testing::InFreshProcess([this] { StartInGerman(); });
}

void StartupTest::StartInGerman()
{
    ASSERT_EQ(VelUtilities::GetErrorModule(), nullptr) << "this process has loaded VelUtilities' satellite already";
    SetMachineDword("Language", "Locale", 1031);
    ASSERT_NE(StorePatient("Ann", "Able"), 0u);

    ASSERT_TRUE(Start()) << Log() << Describe(app->messages);

    EXPECT_EQ(app->Context().lcid, 1031u);
    EXPECT_TRUE(app->messages.empty());
    EXPECT_TRUE(answers->Titles().empty());
    ASSERT_NE(app->Context().hErrorModule, nullptr);
    EXPECT_EQ(app->Context().hErrorModule->FindMessage(CAppOrvia::MSG_UNEXPECTED_ERROR),
              "Unexpected Error\nAn unexpected error occurred.");
    CFrameOrvia* frame = app->GetFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_FALSE(frame->menuBar()->actions().isEmpty());
    for (QAction* menu : frame->menuBar()->actions()) EXPECT_FALSE(menu->text().isEmpty());
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("Ann Able - "))) << frame->windowTitle().toStdString();
    const std::string log = Log();
    for (const char* module : {"VelUtilities", "VelReport", "VelBeacon", "VelOrviaData", "VelMetaPatient"}) {
        const std::string line = std::string("\tResource error\t") + module + "DEU.rcc not found, using " + module +
                                 "ENU.rcc\n";
        const std::size_t at = log.find(line);
        EXPECT_NE(at, std::string::npos) << module << "\n" << log;
        if (at != std::string::npos) {
            EXPECT_EQ(log.find(line, at + 1), std::string::npos) << module << "\n" << log;
        }
    }
    app->ExitInstance();
}

TEST_F(StartupTest, AMissingLocaleReadsAsUsEnglishWithOneLogLine)
{
    DeleteMachineValue("Language", "Locale");
    ASSERT_NE(StorePatient("Ann", "Able"), 0u);
    EXPECT_TRUE(Start()) << Log() << Describe(app->messages);
    EXPECT_EQ(app->Context().lcid, 1033u);
    EXPECT_TRUE(app->messages.empty());
    EXPECT_NE(Log().find("\tResource error\tAppOrvia::InitInstance - No locale in the registry, using 1033\n"),
              std::string::npos)
        << Log();
    app->ExitInstance();
}

// No help file is installed: Help > Contents and F1 on the welcome screen
// each say so instead of doing nothing.
TEST_F(StartupTest, HelpWithoutAHelpFileIsTold)
{
    ASSERT_NE(StorePatient("Ann", "Able"), 0u);
    ASSERT_TRUE(Start()) << Log() << Describe(app->messages);
    answers->Push(platform::ui::ModalAnswers::EndWith(3));
    answers->Push(platform::ui::ModalAnswers::EndWith(3));
    EXPECT_TRUE(app->RunCommand(CAppOrvia::ID_HELP_CONTENTS));
    app->GetFrame()->OnHelpInfo(0);
    EXPECT_EQ(answers->Titles(), (std::vector<QString>{QStringLiteral("Help"), QStringLiteral("Help")}));
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(Log().find("OnHelpInfo"), std::string::npos) << Log();
    app->ExitInstance();
}

TEST_F(StartupTest, OpensTheDatabaseAndShutDownClosesIt)
{
    EXPECT_EQ(CAppOrvia::ReinitializeDataStores(), E_POINTER); // no data objects yet
    ASSERT_NE(StorePatient("Ann", "Able"), 0u);
    ASSERT_TRUE(Start()) << Log() << Describe(app->messages);
    EXPECT_FALSE(app->AnotherInstanceMayRun());
    EXPECT_TRUE(app->messages.empty());
    EXPECT_NE(CAppOrvia::AccessKey(), 0u);
    EXPECT_FALSE(LockIsFree(LockPath()));
    EXPECT_NE(app->Context().hResources, nullptr);
    EXPECT_NE(app->Context().hErrorModule, nullptr);
    EXPECT_EQ(CAppOrvia::ReinitializeDataStores(), S_OK);
    app->ExitInstance();
    EXPECT_EQ(CAppOrvia::AccessKey(), 0u);
    EXPECT_TRUE(LockIsFree(LockPath()));
    EXPECT_EQ(CAppOrvia::ReinitializeDataStores(), E_POINTER);
}

TEST_F(StartupTest, AFailingCloseAtExitShowsNothing)
{
    ASSERT_NE(StorePatient("Ann", "Able"), 0u);
    ASSERT_TRUE(Start()) << Log() << Describe(app->messages);
    // Another holder of the broker closes the database first, so the
    // program's own close is refused.
    platform::com::ComPtr<VELDBACCESSLib::IAccess> other;
    ASSERT_EQ(other.CreateInstance(VELDBACCESSLib::CLSID_CoDatabaseAccess), S_OK);
    ASSERT_EQ(other->Close(CAppOrvia::AccessKey()), S_OK);
    EXPECT_EQ(app->ExitInstance(), 0);
    EXPECT_TRUE(app->messages.empty());
    EXPECT_EQ(answers->Titles().size(), 0u);
    EXPECT_EQ(CAppOrvia::AccessKey(), 0u);
}

TEST_F(StartupTest, ExitAfterAFailedStartClosesNothing)
{
    DeleteMachineKey("Language");
    answers->Push(platform::ui::ModalAnswers::Click(QMessageBox::Ok));
    app = std::make_unique<RecordingApp>(program);
    ASSERT_FALSE(app->InitInstance());
    const std::string before = Log();
    EXPECT_EQ(app->ExitInstance(), 0);
    EXPECT_EQ(Log(), before); // no close was tried, so nothing was refused
    EXPECT_EQ(CAppOrvia::AccessKey(), 0u);
}

struct ScreenCase {
    int width, height, bits;
    std::uint32_t message; // 0: passes
};

class ScreenCheck : public StartupTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenCheck, NeedsEightHundredBySixHundredAndMoreThanSevenBits)
{
    const ScreenCase& c = GetParam();
    platform::gdi::DeviceCaps caps;
    caps.horzRes = c.width;
    caps.vertRes = c.height;
    caps.bitsPixel = c.bits;
    platform::gdi::SetScreenDeviceCaps(caps);
    app = std::make_unique<RecordingApp>(program);
    EXPECT_EQ(app->CheckScreen(), c.message == 0);
    EXPECT_EQ(app->messages, (c.message ? Messages{{c.message, 0x20014}} : Messages{}));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenCheck,
                         ::testing::Values(ScreenCase{800, 600, 8, 0}, ScreenCase{1024, 768, 24, 0},
                                           ScreenCase{799, 600, 8, CAppOrvia::MSG_SCREEN_TOO_SMALL},
                                           ScreenCase{800, 599, 32, CAppOrvia::MSG_SCREEN_TOO_SMALL},
                                           ScreenCase{800, 600, 7, CAppOrvia::MSG_TOO_FEW_COLOURS},
                                           ScreenCase{800, 600, 4, CAppOrvia::MSG_TOO_FEW_COLOURS}),
                         [](const auto& info) {
                             const ScreenCase& c = info.param;
                             return std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                                    std::to_string(c.bits);
                         });

struct DiskCase {
    DWORD error;
    std::uint64_t freeBytes;
    bool passes;
    Messages messages;
    const char* logged; // "" for no line
};

class DiskCheck : public StartupTest, public ::testing::WithParamInterface<DiskCase> {};

TEST_P(DiskCheck, WarnsBelowTwentyAndEndsBelowFiveMegabytes)
{
    const DiskCase& c = GetParam();
    platform::sys::ScopedFreeDiskSpace space({c.error, c.freeBytes});
    app = std::make_unique<RecordingApp>(program);
    EXPECT_EQ(app->CheckDiskSpace(), c.passes);
    EXPECT_EQ(app->messages, c.messages);
    if (*c.logged)
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
    else
        EXPECT_EQ(Log(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, DiskCheck,
    ::testing::Values(DiskCase{ERROR_SUCCESS, 20971520, true, {}, ""},
                      DiskCase{ERROR_SUCCESS, 20971519, true, {{CAppOrvia::MSG_LOW_DISK_SPACE, 0x10014}}, ""},
                      DiskCase{ERROR_SUCCESS, 5242880, true, {{CAppOrvia::MSG_LOW_DISK_SPACE, 0x10014}}, ""},
                      DiskCase{ERROR_SUCCESS, 5242879, false, {{CAppOrvia::MSG_DISK_FULL, 0x20014}}, ""},
                      DiskCase{ERROR_ACCESS_DENIED, 0, true, {}, "\tDisk space\tAppOrvia::CheckDiskSpace - Unable"}),
    [](const auto& info) {
        return info.param.error ? std::string("unreadable") : std::to_string(info.param.freeBytes) + "_bytes";
    });

TEST_F(StartupTest, AFullDiskEndsStartUpAndTheDatabaseIsClosedAgain)
{
    platform::sys::ScopedFreeDiskSpace space({ERROR_SUCCESS, 5242879});
    EXPECT_FALSE(Start());
    EXPECT_EQ(app->messages, (Messages{{CAppOrvia::MSG_DISK_FULL, 0x20014}}));
    EXPECT_TRUE(LockIsFree(LockPath()));
}

// A helper process that holds the single-instance lock `name` and answers
// one request to come forward; `env` goes before its command ("VAR=value").
FILE* HoldInstanceLock(const std::string& name, const std::string& env = {})
{
    const std::string command = env + " '" + std::string(std::getenv("BEACON_BIN_DIR")) +
                                "/../tests/platform_sys_single_instance_helper' first '" + CAppOrvia::InstanceFolder() +
                                "' '" + name + "'";
    return ::popen(command.c_str(), "r");
}

// How a first start's environment differs from the second's (put before
// its command).
struct ElsewhereCase {
    const char* name;
    const char* env;
};

void PrintTo(const ElsewhereCase& c, std::ostream* os) { *os << c.name; }

const ElsewhereCase kElsewhere[] = {
    {"InTheSameEnvironment", ""},
    {"NoRuntimeFolder", "env -u XDG_RUNTIME_DIR"},
    {"AnotherRuntimeFolder", "XDG_RUNTIME_DIR=/nonexistent/runtime"},
};

class ASecondStart : public StartupTest, public ::testing::WithParamInterface<ElsewhereCase> {};

// One installation has one lock, wherever its program is started from: a
// second start, also in another environment, finds the first, says so and
// has it come forward, and leaves the database alone.
TEST_P(ASecondStart, ShowsItsMessageAndTheFirstComesForward)
{
    FILE* first = HoldInstanceLock(CAppOrvia::InstanceName(), GetParam().env);
    ASSERT_NE(first, nullptr);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, first), nullptr);
    ASSERT_STREQ(line, "owned\n");
    EXPECT_FALSE(Start());
    EXPECT_TRUE(app->AnotherInstanceMayRun());
    EXPECT_EQ(app->messages, (Messages{{CAppOrvia::MSG_ALREADY_RUNNING, 0x10004}}));
    ASSERT_NE(std::fgets(line, sizeof line, first), nullptr);
    EXPECT_STREQ(line, "forward\n");
    EXPECT_EQ(::pclose(first), 0);
    EXPECT_EQ(Log(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ASecondStart, ::testing::ValuesIn(kElsewhere),
                         [](const auto& info) { return std::string(info.param.name); });

// A first start that holds this installation's lock but does not answer
// (still starting, without its window yet; or stopped while it holds the
// database) keeps the database: a later start says so at once, without
// opening the database, with one line in the log.
struct SilentFirstCase {
    const char* name;
    bool stopped;
};

void PrintTo(const SilentFirstCase& c, std::ostream* os) { *os << c.name; }

class ASilentFirst : public StartupTest, public ::testing::WithParamInterface<SilentFirstCase> {};

TEST_P(ASilentFirst, IsToldAtOnceWithOneLineAndTheDatabaseLeftAlone)
{
    std::optional<platform::sys::SingleInstance> starting;
    std::optional<beacon::testing::PausedProcess> stopped;
    if (GetParam().stopped) {
        const std::string lock = LockPath();
        stopped.emplace([&](const std::function<void()>& pause) {
            platform::sys::SingleInstance held(CAppOrvia::InstanceFolder(), CAppOrvia::InstanceName());
            held.SetForwardHandler([] {});
            const int database = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
            if (!held.Owned() || ::flock(database, LOCK_EX | LOCK_NB) != 0) return 1;
            pause();
            return 0;
        });
        ASSERT_TRUE(stopped->Paused());
        ASSERT_EQ(::kill(stopped->Pid(), SIGSTOP), 0);
    } else {
        starting.emplace(CAppOrvia::InstanceFolder(), CAppOrvia::InstanceName());
    }
    EXPECT_FALSE(Start());
    EXPECT_EQ(app->messages, (Messages{{CAppOrvia::MSG_ALREADY_RUNNING, 0x10004}})) << Describe(app->messages);
    const std::string log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("\tALREADY RUNNING\t"), std::string::npos) << log;
    EXPECT_EQ(CAppOrvia::AccessKey(), 0u);
    if (stopped) {
        ::kill(stopped->Pid(), SIGCONT);
        stopped->Kill();
    }
    EXPECT_TRUE(LockIsFree(LockPath()));
}

INSTANTIATE_TEST_SUITE_P(Cases, ASilentFirst,
                         ::testing::Values(SilentFirstCase{"StillStarting", false}, SilentFirstCase{"Stopped", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two programs of one installation in one environment each, the second
// without the first's runtime folder: the second does not hold the lock.
TEST_F(StartupTest, TheLockIsTheInstallationsNotTheEnvironments)
{
    RecordingApp first(program);
    ASSERT_FALSE(first.AnotherInstanceMayRun());
    ::unsetenv("XDG_RUNTIME_DIR");
    RecordingApp second(program);
    EXPECT_TRUE(second.AnotherInstanceMayRun());
}

// Another installation running (its own database, or an older build's lock of
// the whole user) does not keep this one from starting.
class AnotherInstallation : public StartupTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AnotherInstallation, RunningDoesNotStopThisOne)
{
    const std::string held = *GetParam() ? CAppOrvia::InstanceName(GetParam()) : CAppOrvia::c_mutexName;
    ASSERT_NE(held, CAppOrvia::InstanceName());
    FILE* other = HoldInstanceLock(held);
    ASSERT_NE(other, nullptr);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, other), nullptr);
    ASSERT_STREQ(line, "owned\n");
    ASSERT_NE(StorePatient("Ann", "Able"), 0u);

    EXPECT_TRUE(Start()) << Log() << Describe(app->messages);
    EXPECT_FALSE(app->AnotherInstanceMayRun());
    EXPECT_TRUE(app->messages.empty()) << Describe(app->messages);
    // The other was not asked to come forward: it still answers.
    EXPECT_TRUE(platform::sys::SingleInstance::AskFirstToComeForward(CAppOrvia::InstanceFolder(), held));
    ASSERT_NE(std::fgets(line, sizeof line, other), nullptr);
    EXPECT_STREQ(line, "forward\n");
    EXPECT_EQ(::pclose(other), 0);
}

INSTANTIATE_TEST_SUITE_P(Locks, AnotherInstallation, ::testing::Values("", "/srv/clinic-b/Data/Beacon.db"),
                         [](const auto& info) { return std::string(*info.param ? "other_database" : "user_wide"); });

// One database reached by two spellings is one installation; two files are two.
TEST_F(StartupTest, TheLockFollowsTheDatabaseFile)
{
    const std::string database = DatabasePath();
    const std::string folder = database.substr(0, database.rfind('/'));
    const std::string link = machine.File("Beacon-link.db");
    ASSERT_EQ(::symlink(database.c_str(), link.c_str()), 0);
    EXPECT_EQ(CAppOrvia::InstanceName(), CAppOrvia::InstanceName(database));
    EXPECT_EQ(CAppOrvia::InstanceName(link), CAppOrvia::InstanceName(database));
    EXPECT_EQ(CAppOrvia::InstanceName(folder + "/../Data/Beacon.db"), CAppOrvia::InstanceName(database));
    EXPECT_NE(CAppOrvia::InstanceName(machine.File("Other.db")), CAppOrvia::InstanceName(database));
    // A file not made yet, reached through a linked folder, is the same file as through the real one.
    const std::string linkedFolder = machine.File("DataLink");
    ASSERT_EQ(::symlink(folder.c_str(), linkedFolder.c_str()), 0);
    EXPECT_EQ(CAppOrvia::InstanceName(linkedFolder + "/New.db"), CAppOrvia::InstanceName(folder + "/New.db"));
    EXPECT_NE(CAppOrvia::InstanceName(database), CAppOrvia::c_mutexName);
}

// A restore cut (a power cut, a killed program) before, between or after
// its two moves, before it was told: the start puts the database in use
// before it back in place, removes the restore's copy and marker, logs what
// it found, and goes on with the patients stored before.
struct CutRestoreCase {
    const char* name;
    int moves; // the restore's moves made before the cut
};

class CutRestore : public StartupTest, public ::testing::WithParamInterface<CutRestoreCase> {};

TEST_P(CutRestore, IsUndoneAtTheNextStart)
{
    const std::string database = DatabasePath(), data = platform::sys::DirectoryOf(database);
    const std::string copy = database + ".restore", kept = data + "/tempdb.mdb";
    ASSERT_EQ(platform::sys::CopyFile(database, copy, false), ERROR_SUCCESS); // the backup's copy holds no patient
    ASSERT_NE(StorePatient("Ann", "Able"), 0u);
    const auto lastNames = [](const std::string& path) {
        auto connection = platform::db::Connection::create();
        connection->setMode(platform::db::ConnectMode::Read);
        connection->open(path);
        auto rows = platform::db::Recordset::create();
        rows->open("SELECT group_concat(LastName, ',') FROM (SELECT LastName FROM PATIENT ORDER BY LastName)",
                   connection, platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
                   platform::db::CommandType::Text);
        return rows->value(0).toText();
    };
    ASSERT_EQ(lastNames(copy), "");
    {
        platform::db::DatabaseReplacement restore(database, kept, copy);
        ASSERT_EQ(restore.begin(), ERROR_SUCCESS);
        if (GetParam().moves >= 1) {
            ASSERT_EQ(restore.advance(platform::db::ReplacementStage::MovingAside), ERROR_SUCCESS);
            ASSERT_EQ(platform::db::moveDatabaseFile(database, kept, true), ERROR_SUCCESS);
        }
        if (GetParam().moves >= 2) {
            ASSERT_EQ(restore.advance(platform::db::ReplacementStage::PlacingCopy), ERROR_SUCCESS);
            ASSERT_EQ(platform::db::moveDatabaseFile(copy, database, false), ERROR_SUCCESS);
        }
    } // cut: the marker stays, its lock goes

    ASSERT_TRUE(Start()) << Log() << Describe(app->messages);
    EXPECT_TRUE(app->messages.empty()) << Describe(app->messages);
    EXPECT_NE(Log().find("RESTORE UNDONE"), std::string::npos) << Log();
    app->ExitInstance();
    EXPECT_EQ(lastNames(database), "Able");
    std::vector<std::string> beside;
    for (const auto& entry : std::filesystem::directory_iterator(data)) beside.push_back(entry.path().filename());
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"Beacon.db", "Beacon.lock"}));
}

INSTANTIATE_TEST_SUITE_P(Moves, CutRestore,
                         ::testing::Values(CutRestoreCase{"BeforeTheMoves", 0}, CutRestoreCase{"BetweenTheMoves", 1},
                                           CutRestoreCase{"AfterTheMoves", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A restore cut between its moves, then the start's own settling of it fails
// on a file (a failing medium, a full disk, a refused access): the start
// tells the cause and that the next start tries again, changes nothing, and
// the next start settles it and opens the database in use before.
struct SettleFailure {
    const char* name;
    DWORD error;
    const char* cause; // the system's text of it
};

class CutRestoreSettleFails : public StartupTest, public ::testing::WithParamInterface<SettleFailure> {};

TEST_P(CutRestoreSettleFails, IsToldByItsCauseAndTheNextStartSettles)
{
    const std::string database = DatabasePath(), data = platform::sys::DirectoryOf(database);
    const std::string copy = database + ".restore", kept = data + "/tempdb.mdb";
    ASSERT_EQ(platform::sys::CopyFile(database, copy, false), ERROR_SUCCESS);
    ASSERT_NE(StorePatient("Ann", "Able"), 0u);
    {
        platform::db::DatabaseReplacement restore(database, kept, copy);
        ASSERT_EQ(restore.begin(), ERROR_SUCCESS);
        ASSERT_EQ(restore.advance(platform::db::ReplacementStage::MovingAside), ERROR_SUCCESS);
        ASSERT_EQ(platform::db::moveDatabaseFile(database, kept, true), ERROR_SUCCESS);
    } // cut
    {
        platform::sys::ScopedFileFault fault([&](platform::sys::FileOperation operation, const std::string&,
                                                 const std::string&) {
            return operation == platform::sys::FileOperation::Move ? GetParam().error : ERROR_SUCCESS;
        });
        EXPECT_FALSE(Start());
    }
    EXPECT_EQ(app->messages, (Messages{{CAppOrvia::MSG_RESTORE_NOT_SETTLED, 0x20004}})) << Log();
    EXPECT_EQ(app->inserts, (std::vector<std::vector<std::string>>{{database, GetParam().cause}}));
    EXPECT_TRUE(platform::sys::FileExists(kept));
    EXPECT_TRUE(platform::sys::FileExists(platform::db::DatabaseReplacement::markerPath(database)));

    app.reset(); // the program ended
    ASSERT_TRUE(Start()) << Log() << Describe(app->messages);
    EXPECT_NE(Log().find("RESTORE UNDONE"), std::string::npos) << Log();
    app->ExitInstance();
    EXPECT_FALSE(platform::sys::FileExists(kept));
}

INSTANTIATE_TEST_SUITE_P(
    Causes, CutRestoreSettleFails,
    ::testing::Values(SettleFailure{"BrokenMedium", ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
                      SettleFailure{"DiskFull", ERROR_DISK_FULL, "There is not enough space on the disk."},
                      SettleFailure{"AccessDenied", ERROR_ACCESS_DENIED, "General access denied error"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A damaged hive at start: which one, how it was damaged, and whether the
// user lets the start set it aside.
struct DamagedHiveCase {
    platform::registry::Hive hive;
    const beacon::testing::HiveCut* cut;
    bool setAside;
};

void PrintTo(const DamagedHiveCase& c, std::ostream* os)
{
    *os << (c.hive == platform::registry::Hive::Machine ? "machine hive, " : "user hive, ") << c.cut->name
        << (c.setAside ? ", set aside" : ", kept");
}

const DamagedHiveCase kDamagedHives[] = {
    {platform::registry::Hive::Machine, &beacon::testing::kHiveCuts[1], true},
    {platform::registry::Hive::Machine, &beacon::testing::kHiveCuts[2], false},
    {platform::registry::Hive::User, &beacon::testing::kHiveCuts[0], true},
    {platform::registry::Hive::User, &beacon::testing::kHiveCuts[1], false},
};

class ADamagedHive : public StartupTest, public ::testing::WithParamInterface<DamagedHiveCase> {};

} // namespace

// The start names the damaged file and its line, in its question and its
// error log, and asks before it sets the file aside. Set aside, the damaged
// copy is kept and the program starts: with the settings the installer
// writes for the machine hive, afresh for the user's. Kept, the file is left
// as it is and the program ends.
TEST_P(ADamagedHive, IsToldByFileAndLineAndSetAsideOnlyAtTheUsersWord)
{
    using platform::registry::Hive;
    const DamagedHiveCase& c = GetParam();
    beacon::testing::ScopedEnv installation("BEACON_ROOT", machine.Path().c_str());
    RunFromOwnInstallation();
    ASSERT_NE(StorePatient("Ann", "Able"), 0u);
    ASSERT_EQ(platform::registry::RegPutDword(HKEY_CURRENT_USER, app_testing::kAppKey, "LegendOn", 1), ERROR_SUCCESS);
    ASSERT_EQ(platform::registry::RegPutString(HKEY_CURRENT_USER, app_testing::kAppKey + "\\Settings", "LastFolder",
                                               "/home/ann/Exports"),
              ERROR_SUCCESS);
    const std::string path = c.hive == Hive::Machine ? registry.MachineHive() : registry.UserHive();
    std::size_t line = 0;
    const std::string damaged = c.cut->damage(beacon::testing::ReadFile(path), line);
    ASSERT_EQ(platform::sys::WriteFileAtomically(path, damaged), 0u);

    QString question;
    answers->Push([&](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) question = box->text();
        platform::ui::ModalAnswers::Click(c.setAside ? QMessageBox::Yes : QMessageBox::No)(dialog);
    });
    EXPECT_EQ(Start(), c.setAside) << Log() << Describe(app->messages);
    EXPECT_EQ(answers->Titles(), std::vector<QString>{QStringLiteral("Settings File Damaged")});
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_TRUE(app->messages.empty()) << Describe(app->messages);
    const std::string where = " is damaged at line " + std::to_string(line) + " (";
    EXPECT_NE(question.toStdString().find(path + ",\nbecause it" + where), std::string::npos)
        << question.toStdString();
    EXPECT_NE(question.toStdString().find("\n" + path + ".damaged\n"), std::string::npos) << question.toStdString();
    const std::string log = Log();
    EXPECT_NE(log.find("\tREGISTRY DAMAGED\tAppOrvia::InitInstance - The registry file " + path + where),
              std::string::npos)
        << log;
    if (!c.setAside) {
        EXPECT_EQ(beacon::testing::ReadFile(path), damaged);
        EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
        return;
    }
    EXPECT_EQ(beacon::testing::ReadFile(path + ".damaged"), damaged);
    EXPECT_NE(log.find("it is kept as " + path + ".damaged"), std::string::npos) << log;
    platform::registry::HiveDamage damage;
    EXPECT_FALSE(platform::registry::FindHiveDamage(c.hive, damage));
    std::string text;
    EXPECT_EQ(platform::registry::RegGetString(HKEY_LOCAL_MACHINE, app_testing::kAppKey + "\\Database", "Path", text),
              ERROR_SUCCESS);
    EXPECT_EQ(text, DatabasePath());
    // The user's settings start afresh only when theirs were damaged.
    EXPECT_EQ(platform::registry::RegGetString(HKEY_CURRENT_USER, app_testing::kAppKey + "\\Settings", "LastFolder",
                                               text),
              c.hive == Hive::User ? static_cast<LONG>(ERROR_FILE_NOT_FOUND) : static_cast<LONG>(ERROR_SUCCESS));
    ASSERT_NE(app->GetFrame(), nullptr);
    EXPECT_TRUE(app->GetFrame()->windowTitle().startsWith(QStringLiteral("Ann Able - ")))
        << app->GetFrame()->windowTitle().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, ADamagedHive, ::testing::ValuesIn(kDamagedHives),
                         [](const auto& info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return beacon::testing::TestNameFrom(name.str());
                         });

// Another start holds the installation while its machine hive is damaged:
// that start asks what to do with the file; this one names the file and its
// line, leaves the file to it and ends.
TEST_F(StartupTest, ADamagedHiveWhileAnotherStartHoldsTheInstallationIsLeftToThatStart)
{
    beacon::testing::ScopedEnv installation("BEACON_ROOT", machine.Path().c_str()); // where the log goes
    const std::string path = registry.MachineHive();
    std::size_t line = 0;
    const std::string damaged = beacon::testing::kHiveCuts[2].damage(beacon::testing::ReadFile(path), line);
    ASSERT_EQ(platform::sys::WriteFileAtomically(path, damaged), 0u);
    platform::sys::SingleInstance other(CAppOrvia::InstanceFolder(), CAppOrvia::InstanceName());
    ASSERT_TRUE(other.Owned());
    QString told;
    answers->Push([&](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) told = box->text();
        platform::ui::ModalAnswers::Click(QMessageBox::Ok)(dialog);
    });
    EXPECT_FALSE(Start());
    EXPECT_EQ(answers->Titles(), std::vector<QString>{QStringLiteral("Settings File Damaged")});
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_NE(told.toStdString().find(path + ",\nbecause it is damaged at line " + std::to_string(line) + " ("),
              std::string::npos)
        << told.toStdString();
    EXPECT_EQ(beacon::testing::ReadFile(path), damaged);
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
    EXPECT_NE(Log().find("another start holds this installation, the file is left as it is"), std::string::npos)
        << Log();
}

// The damaged machine hive is set aside but the installer cannot write the
// installation's settings again (here it is missing): the start says so,
// naming the kept copy and the cause, and ends; the copy stays, and the
// next start, with the installer in place, writes them and starts.
TEST_F(StartupTest, AMachineHiveTheInstallerCannotWriteAgainIsToldWithTheKeptCopy)
{
    ASSERT_NE(StorePatient("Ann", "Able"), 0u);
    beacon::testing::ScopedEnv installation("BEACON_ROOT", machine.Path().c_str()); // its Bin/ has no installer
    const std::string path = registry.MachineHive();
    std::size_t line = 0;
    const std::string damaged = beacon::testing::kHiveCuts[0].damage(beacon::testing::ReadFile(path), line);
    ASSERT_EQ(platform::sys::WriteFileAtomically(path, damaged), 0u);
    QString told;
    answers->Push(platform::ui::ModalAnswers::Click(QMessageBox::Yes));
    answers->Push([&](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) told = box->text();
        platform::ui::ModalAnswers::Click(QMessageBox::Ok)(dialog);
    });
    EXPECT_FALSE(Start());
    EXPECT_EQ(answers->Titles(),
              (std::vector<QString>{QStringLiteral("Settings File Damaged"), QStringLiteral("Settings File Damaged")}));
    EXPECT_EQ(answers->Unanswered(), 0u);
    const std::string installer = machine.File("Bin/VelInstall");
    EXPECT_NE(told.toStdString().find("kept as\n" + path +
                                      ".damaged\nbut the settings of a new installation could "
                                      "not be written: the installer " +
                                      installer + " cannot be started: "),
              std::string::npos)
        << told.toStdString();
    EXPECT_EQ(beacon::testing::ReadFile(path + ".damaged"), damaged);
    EXPECT_NE(Log().find("it is kept as " + path + ".damaged, but the installation's settings could not be written"),
              std::string::npos)
        << Log();
    EndStartedApp();

    // With the installer in place the next start writes the settings anew and starts.
    RunFromOwnInstallation();
    ASSERT_TRUE(Start()) << Log() << Describe(app->messages);
    EXPECT_EQ(beacon::testing::ReadFile(path + ".damaged"), damaged);
    std::string text;
    EXPECT_EQ(platform::registry::RegGetString(HKEY_LOCAL_MACHINE, app_testing::kAppKey + "\\Database", "Path", text),
              ERROR_SUCCESS);
    EXPECT_EQ(text, DatabasePath());
}

// A start cut at each call of setting a damaged machine hive aside and
// writing it anew, under both models of what a power cut keeps of names
// (their folder synced, or anything synced): the next start asks again
// while the damaged file is still in place, and otherwise finishes what the
// cut left, writing the installation's settings anew with the damaged copy
// kept, and removes the installer's folder a cut left beside the hive;
// either way it starts.
TEST_F(StartupTest, AStartCutWhileTheMachineHiveIsSetAsideIsFinishedByTheNextStart)
{
    using beacon::testing::CallFault;
    using platform::registry::Hive;
    beacon::testing::ScopedEnv installation("BEACON_ROOT", machine.Path().c_str());
    RunFromOwnInstallation();
    ASSERT_NE(StorePatient("Ann", "Able"), 0u);
    const std::string path = registry.MachineHive();
    const std::string folder = platform::sys::DirectoryOf(path);
    std::size_t line = 0;
    const std::string damaged = beacon::testing::kHiveCuts[1].damage(beacon::testing::ReadFile(path), line);
    int cuts = 0, finished = 0, leftFolder = 0;
    for (const CallFault fault : beacon::testing::kEveryPowerCut) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(std::string(beacon::testing::CallFaultName(fault)) + " at call " + std::to_string(nth));
            // Each round begins with the damaged hive and no copy of it.
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                if (entry.path().filename().string().rfind("Machine.reg.", 0) == 0)
                    std::filesystem::remove_all(entry.path());
            ASSERT_EQ(platform::sys::WriteFileAtomically(path, damaged), 0u);
            const bool struck = beacon::testing::RunWithCallFault(folder, nth, fault, [&] {
                answers->Push(platform::ui::ModalAnswers::Click(QMessageBox::Yes));
                Start();
            });
            if (!struck) break;
            ++cuts;
            platform::registry::HiveDamage damage;
            const bool stillDamaged = platform::registry::FindHiveDamage(Hive::Machine, damage);
            // Cut after the hive written anew was in place for good, while
            // the installer's folder beside it went: the folder is left.
            const bool writtenAnew = !stillDamaged && std::filesystem::exists(path);
            leftFolder += writtenAnew && std::filesystem::exists(path + ".anew");
            if (stillDamaged) answers->Push(platform::ui::ModalAnswers::Click(QMessageBox::Yes));
            const std::size_t logged = Log().size();
            ASSERT_TRUE(Start()) << Log().substr(logged) << Describe(app->messages);
            EXPECT_EQ(answers->Unanswered(), 0u);
            EXPECT_TRUE(app->messages.empty()) << Describe(app->messages);
            if (!stillDamaged && !writtenAnew) {
                ++finished;
                EXPECT_NE(Log().find("was set aside as " + path +
                                         ".damaged by a start that ended before it was "
                                         "written anew; the installation's settings are written anew",
                                     logged),
                          std::string::npos)
                    << Log().substr(logged);
            }
            EXPECT_EQ(beacon::testing::ReadFile(path + ".damaged"), damaged);
            EXPECT_FALSE(std::filesystem::exists(path + ".anew"));
            std::string text;
            EXPECT_EQ(
                platform::registry::RegGetString(HKEY_LOCAL_MACHINE, app_testing::kAppKey + "\\Database", "Path", text),
                ERROR_SUCCESS);
            EXPECT_EQ(text, DatabasePath());
            ASSERT_NE(app->GetFrame(), nullptr);
            EXPECT_TRUE(app->GetFrame()->windowTitle().startsWith(QStringLiteral("Ann Able - ")));
            EndStartedApp();
        }
    }
    // Among the cuts, some after the damaged file was set aside for good,
    // and some that left the installer's folder, which the next start removed.
    EXPECT_GT(finished, 0);
    EXPECT_GT(leftFolder, 0);
    ::testing::Test::RecordProperty("cuts", cuts);
}
