// The log line and message of each failure of the database and the data
// servers at start-up, and the texts results get.
#include "AppFixture.h"

#include "app/StartupFailures.h"
#include "VelDBAccess/VelDBAccess.h"

#include <filesystem>
#include <fstream>

namespace {

struct FailureCase {
    HRESULT code;
    std::uint32_t message;
    std::uint32_t type;
    const char* logged; // the line's code and message fields; "" for no line
    bool anotherMayRun = false; // whether another start of this installation may run
};

class DatabaseFailures : public app_testing::AppFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DatabaseFailures, LogAndMessage)
{
    const FailureCase& c = GetParam();
    const S_STARTUP_MESSAGE shown = ReportDatabaseFailure(c.code, nullptr, c.anotherMayRun);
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
        // No room to bring the database up to date: the message of a start on a full disk.
        FailureCase{HRESULT_FROM_WIN32(ERROR_DISK_FULL), 0x4F2F001C, 0x20014,
                    "\t0x80070070\tThere is not enough space on the disk. [There is not enough space on the disk.]\n"}),
    [](const auto& info) {
        char name[16];
        std::snprintf(name, sizeof name, "x%08X", static_cast<unsigned>(info.param.code));
        return std::string(name) + (info.param.anotherMayRun ? "_another_start" : "");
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

TEST(ComErrorText, SystemTextElseDispatchNumberElseCode)
{
    EXPECT_EQ(ComErrorText(E_FAIL), "Unspecified error");
    EXPECT_EQ(ComErrorText(static_cast<HRESULT>(0x80040205u)), "IDispatch error #5");
    EXPECT_EQ(ComErrorText(E_DBA_DATABASE_ACCESS_DENIED), "Unknown error 0x8FEA0008");
}

} // namespace
