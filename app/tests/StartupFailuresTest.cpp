// The log line and message of each failure of the database and the data
// servers at start-up, and the texts results get.
#include "AppFixture.h"

#include "app/StartupFailures.h"
#include "VelDBAccess/VelDBAccess.h"
#include "platform/db/DatabaseHold.h"
#include "platform/db/DbError.h"
#include "platform/db/HolderRecord.h"
#include "platform/sys/FileFaults.h"
#include "platform/sys/ThisWorkstation.h"
#include "platform/sys/Files.h"
#include "testing/FullDisk.h"

#include <filesystem>
#include <fstream>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct FailureCase {
    HRESULT code;
    std::uint32_t message;
    std::uint32_t type;
    const char* logged; // the line's code and message fields; "" for no line
    bool anotherMayRun = false; // whether another start of this installation may run
    DWORD cause = 0;            // what kept the open from the file, as the start's watch saw it
};

class DatabaseFailures : public app_testing::AppFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DatabaseFailures, LogAndMessage)
{
    const FailureCase& c = GetParam();
    const S_STARTUP_MESSAGE shown = ReportDatabaseFailure(c.code, nullptr, c.anotherMayRun, c.cause);
    EXPECT_EQ(shown.message, c.message);
    EXPECT_EQ(shown.type, c.type);
    if (*c.logged)
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
    else
        EXPECT_EQ(Log(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Codes, DatabaseFailures,
    ::testing::Values(
        FailureCase{E_DBA_REGISTRY_ERR, 0x4F2F003F, 0x20004, ""},
        // Refused while another start of this installation may run: it is running.
        FailureCase{E_DBA_DATABASE_ACCESS_DENIED, 0x4F2F0030, 0x10004,
                    "\tE_DBA_DATABASE_ACCESS_DENIED\tUnknown error 0x8FEA0008\n", true},
        // Refused with this installation's lock held: another program has the file.
        FailureCase{E_DBA_DATABASE_ACCESS_DENIED, 0x4F2F0086, 0x10004,
                    "\tE_DBA_DATABASE_ACCESS_DENIED\tUnknown error 0x8FEA0008\n"},
        FailureCase{E_ADO_UNKNOWN_ERR, 0x4F2F0040, 0x20004, ""},
        FailureCase{E_DBA_LOCK_FILE_MISSING, 0x4F2F0010, 0x20014,
                    "\t0xcfea000a\t [Database initialization reported file missing in CAppOrvia::InitInstance]\n"},
        FailureCase{E_DBA_DATA_FILE_MISSING, 0x4F2F0010, 0x20014,
                    "\t0xcfea000b\t [Database initialization reported file missing in CAppOrvia::InitInstance]\n"},
        FailureCase{E_DBA_DATA_FILE_WRITE_PROTECTED, 0x4F2F003E, 0x20004, ""},
        FailureCase{E_FAIL, 0x4F2F0029, 0x20004, "\t0x80004005\tUnspecified error [Unspecified error]\n"},
        FailureCase{E_ADO_COULD_NOT_CONNECT, 0x4F2F0062, 0x20004, "\t0xcfea0001\t [Unknown error 0xCFEA0001]\n"},
        // A file the engine could not read (an I/O error) is told as damaged; one another
        // program locked past the wait is in use; one the disk had no room for, a full disk.
        FailureCase{E_ADO_COULD_NOT_CONNECT, 0x4F2F0062, 0x20004, "\t0xcfea0001\t [Unknown error 0xCFEA0001]\n",
                    false, ERROR_GEN_FAILURE},
        FailureCase{E_ADO_COULD_NOT_CONNECT, 0x4F2F0086, 0x10004, "\t0xcfea0001\t [Unknown error 0xCFEA0001]\n",
                    false, ERROR_SHARING_VIOLATION},
        FailureCase{E_ADO_COULD_NOT_CONNECT, 0x4F2F001C, 0x20014, "\t0xcfea0001\t [Unknown error 0xCFEA0001]\n",
                    false, ERROR_DISK_FULL},
        // No room to bring the database up to date: the message of a start on a full disk.
        FailureCase{HRESULT_FROM_WIN32(ERROR_DISK_FULL), 0x4F2F001C, 0x20014,
                    "\t0x80070070\tThere is not enough space on the disk. [There is not enough space on the disk.]\n"}),
    [](const auto& info) {
        char name[16];
        std::snprintf(name, sizeof name, "x%08X", static_cast<unsigned>(info.param.code));
        return std::string(name) + (info.param.anotherMayRun ? "_another_start" : "") +
               (info.param.cause ? "_cause" + std::to_string(info.param.cause) : "");
    });

// A database refused while no other start of this installation runs: the
// record beside its lock file says who holds it, and the message tells the
// clinic that, or that it cannot be told.
struct HolderCase {
    const char* name;
    const char* record;  // the text beside the lock file; null for none
    bool lockNameTooLong; // the lock file's folder cannot keep a record beside it
    std::uint32_t message;
    std::vector<std::string> inserts; // after the database file; "%record" is the record's path, "*" any text
};

class HeldDatabase : public app_testing::AppFixture, public ::testing::WithParamInterface<HolderCase> {};

TEST_P(HeldDatabase, MessageNamesTheHolder)
{
    const HolderCase& c = GetParam();
    std::string lock = LockPath();
    if (c.lockNameTooLong) {
        lock = machine.File("Data/" + std::string(250, 'L'));
        std::filesystem::copy_file(LockPath(), lock);
        SetMachineString("Database", "Lock", lock);
    }
    const std::string record = lock + ".holder";
    if (c.record) std::ofstream(record) << c.record;
    const S_STARTUP_MESSAGE shown = ReportDatabaseFailure(E_DBA_DATABASE_ACCESS_DENIED, nullptr, false);
    EXPECT_EQ(shown.message, c.message);
    EXPECT_EQ(shown.type, 0x10004u);
    ASSERT_EQ(shown.inserts.size(), c.inserts.size() + 1);
    EXPECT_EQ(shown.inserts[0], DatabasePath());
    for (size_t i = 0; i < c.inserts.size(); ++i) {
        if (c.inserts[i] == "*") {
            EXPECT_FALSE(shown.inserts[i + 1].empty());
            continue;
        }
        EXPECT_EQ(shown.inserts[i + 1], c.inserts[i] == "%record" ? record : c.inserts[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, HeldDatabase,
    ::testing::Values(
        HolderCase{"NoRecord", nullptr, false, 0x4F2F0086, {}},
        HolderCase{"AnotherWorkstation",
                   "Beacon database holder 1\nworkstation=EXAM-ROOM\nmachine=elsewhere\nboot=b\nprocess=77\n"
                   "process-start=5\nsince=1765000000\ntoken=t\nend\n",
                   false, 0x4F2F008A, {"EXAM-ROOM", "*", "*", "%record"}},
        HolderCase{"Damaged", "not a record", false, 0x4F2F008B,
                   {"%record", "it is not a holder record of this program"}},
        HolderCase{"CutShort", "Beacon database holder 1\nworkstation=EXAM-ROOM\n", false, 0x4F2F008B,
                   {"%record", "it is incomplete"}},
        HolderCase{"FolderKeepsNoRecord", nullptr, true, 0x4F2F008D, {"File name too long"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused start is told by what refused it, not by what a look afterwards
// finds: the record this workstation's ended process left could not be
// moved aside to go (the access refused), and the message says so.
TEST_F(HeldDatabase, ARecordThatCouldNotBeSettledIsToldByItsCause)
{
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const platform::sys::Workstation self = platform::sys::ThisWorkstation();
    platform::db::HolderRecord left;
    left.workstation = self.name;
    left.machineId = self.machineId;
    left.bootId = self.bootId;
    left.pid = ended;
    left.processStart = 1;
    left.sinceUtc = 1765000000;
    left.token = "left";
    std::ofstream(LockPath() + ".holder") << left.text();
    {
        platform::sys::ScopedFileFault refused([](platform::sys::FileOperation, const std::string&, const std::string& to) {
            return to.find(".holder.gone-") != std::string::npos ? DWORD{ERROR_ACCESS_DENIED} : DWORD{ERROR_SUCCESS};
        });
        EXPECT_THROW(platform::db::DatabaseHold::claim(LockPath()), platform::db::DbError);
    }
    const S_STARTUP_MESSAGE shown = ReportDatabaseFailure(E_DBA_DATABASE_ACCESS_DENIED, nullptr, false);
    EXPECT_EQ(shown.message, 0x4F2F008Du);
    ASSERT_EQ(shown.inserts.size(), 2u);
    EXPECT_EQ(shown.inserts[1], std::strerror(EACCES));
}

// A start on a full data disk: where the disk still takes a file, the
// record of the hold is made (without its content) and nothing is refused;
// where it takes none, the start is refused and told the disk is full,
// never that another program uses the database.
class FullDataDisk : public app_testing::AppFixture {};

TEST_F(FullDataDisk, HoldsOrIsToldTheDiskIsFull)
{
    const struct {
        bool noFreeFiles;
        int outcome; // 0 held; else the message's low word
    } cases[] = {{false, 0}, {true, 0x001C}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.noFreeFiles ? "no room for a file" : "no room for bytes");
        const int outcome = beacon::testing::RunOnAFullDisk(platform::sys::DirectoryOf(LockPath()), c.noFreeFiles, [&] {
            try {
                platform::db::DatabaseHold::claim(LockPath())->release();
                return 0;
            } catch (const platform::db::DbError&) {
                return static_cast<int>(ReportDatabaseFailure(E_DBA_DATABASE_ACCESS_DENIED, nullptr, false).message & 0xFFFF);
            }
        });
        if (outcome == beacon::testing::kNoMounts) GTEST_SKIP() << "no right to mount a small file system";
        EXPECT_EQ(outcome, c.outcome) << Log();
    }
}

TEST(ComErrorText, SystemTextElseDispatchNumberElseCode)
{
    EXPECT_EQ(ComErrorText(E_FAIL), "Unspecified error");
    EXPECT_EQ(ComErrorText(static_cast<HRESULT>(0x80040205u)), "IDispatch error #5");
    EXPECT_EQ(ComErrorText(E_DBA_DATABASE_ACCESS_DENIED), "Unknown error 0x8FEA0008");
}

} // namespace
