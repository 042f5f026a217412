// The gateway's frame: registration, opening a database, identifier series,
// the security flag and row counts.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "LegacyServerFixture.h"
#include "testing/ServerRegistrationChecks.h"

namespace legacy::testing {
namespace {

using namespace JXCOMOBJLib;
using platform::com::ComPtr;
namespace fs = std::filesystem;

// Exercises the gateway itself and looks for its effects outside the object: in the registry, in
// folders, in the number table and in the messages it raises. The tests with this fixture start
// with an open gateway. Two further fixtures change the settings in their constructors, because
// the base class has already acted on them once SetUp is done. Failed calls matter as much as
// successful ones here: they must leave results, files and settings as they were unless a test
// states otherwise.
class GatewayFrameTest : public LegacyServerFixture {};

TEST_F(GatewayFrameTest, ClassesAndTypeLibraryAreRegistered)
{
    const struct {
        const char* name;
        CLSID clsid;
        const char* progId;
        IID iid;
    } classes[] = {
        {"ComLorantDB", CLSID_ComLorantDB, "LorantPro.ComLorantDB", IComLorantDB::Iid},
        {"Patient", CLSID_Patient, "LorantPro.Patient", IPatient::Iid},
        {"User", CLSID_User, "LorantPro.User", IUser::Iid},
        {"Coding", CLSID_Coding, "LorantPro.Coding", ICoding::Iid},
        {"Units", CLSID_Units, "LorantPro.Units", IUnits::Iid},
        {"Selection", CLSID_Selection, "LorantPro.Selection", ISelection::Iid},
        {"Logbook", CLSID_Logbook, "LorantPro.Logbook", ILogbook::Iid},
    };
    // The classes share one type library and one server path, and the same two are checked for the
    // library's own keys after the loop.
    for (const auto& c : classes) {
        beacon::testing::ExpectRegisteredClass(c.name, c.clsid, c.progId, LIBID_JXCOMOBJLib, ServerPath());
        beacon::testing::ExpectInterfaceMap(c.clsid, {c.iid}, {IReport::Iid});
    }
    beacon::testing::ExpectTypeLibraryKeys(LIBID_JXCOMOBJLib, "JXComObj 1.0 Type Library", ServerPath());
}

class SevenDigitDatabaseTest : public LegacyServerFixture {
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so the number is in place when the
    // database is prepared.
    SevenDigitDatabaseTest() { description.databaseId = 1234567; }
};

TEST_F(SevenDigitDatabaseTest, NumberNamesItsFolder)
{
    ComPtr<IComLorantDB>& db = gateway;
    INT count = -1;
    EXPECT_EQ(db->GetCount(&count, const_cast<char*>("PATIENT"), nullptr), S_OK);
    EXPECT_EQ(count, description.patients);
    // All seven digits appear after DB in the folder name; nothing is cut off or padded.
    EXPECT_TRUE(fs::exists(DataFolder() + "/DB1234567/PATIENT.DB"));
}

class UnopenedGatewayTest : public LegacyServerFixture {
protected:
    // The test has to remove a setting first and then open a gateway itself.
    UnopenedGatewayTest() { openGateway = false; }
};

TEST_F(UnopenedGatewayTest, WithoutDataFolderNothingOpensAndNothingIsTouched)
{
    // Must come before the gateway is opened, since opening is the step that needs the data path.
    DeleteSetting("DataPath");
    ComPtr<IComLorantDB> db;
    EXPECT_EQ(OpenGateway(db), S_FALSE);
    std::string value;
    EXPECT_NE(platform::registry::RegGetString(HKEY_LOCAL_MACHINE, kLegacySettingsKey, "PrivateDir", value),
              ERROR_SUCCESS);
    // Private folders have names that begin with LPD; rfind with start 0 returns 0 exactly for
    // such names.
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().filename().string().rfind("LPD", 0), 0u) << entry.path();
    // An unlikely value shows that a gateway which failed to open leaves the caller's number
    // alone.
    LONG id = -5;
    EXPECT_EQ(db->GetNextID(const_cast<char*>("Patient"), &id), S_FALSE);
    EXPECT_EQ(id, -5);
}

TEST_F(GatewayFrameTest, PrivateFolderIsMadeAndRememberedWhenMissingOrGone)
{
    // The first pass has no setting at all, the second one that names a folder which does not
    // exist. The cast is needed because the loop's list must have a single element type, and a
    // bare nullptr has a different one from the text.
    for (const char* stale : {static_cast<const char*>(nullptr), "/nonexistent/private"}) {
        if (stale)
            platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kLegacySettingsKey, "PrivateDir", stale);
        else
            DeleteSetting("PrivateDir");
        ComPtr<IComLorantDB> db;
        ASSERT_EQ(OpenGateway(db), S_OK);
        std::string folder;
        ASSERT_EQ(platform::registry::RegGetString(HKEY_LOCAL_MACHINE, kLegacySettingsKey, "PrivateDir", folder),
                  ERROR_SUCCESS);
        const std::string name = fs::path(folder).filename().string();
        EXPECT_EQ(name.rfind("LPD", 0), 0u) << folder;
        EXPECT_EQ(name.substr(name.size() - 4), ".TMP") << folder;
        // The stale path is not recreated: a new folder is made directly in the test's directory,
        // and the setting is replaced by its name.
        EXPECT_EQ(fs::path(folder).parent_path(), fs::path(dir.Path()));
        EXPECT_TRUE(fs::is_directory(folder));
    }
}

// The table holds the next number to hand out: 57 is returned and 58 stored. A number can be taken
// back only if it was the last one given: 55 changes nothing yet returns S_OK, while 57 sets the
// series back to 57.
TEST_F(GatewayFrameTest, IdentifierSeriesHandOutAndTakeBack)
{
    Exec(TableFile("GIDTAB", true), "UPDATE GIDTAB SET NextID = 57 WHERE Name = 'Complic';"
                                    "INSERT INTO GIDTAB VALUES ('O''X', 9);");
    const std::string file = TableFile("GIDTAB", true);
    // Reads the table directly instead of asking the gateway, which would use up a number. The
    // name goes into the query unchanged, so the series with an apostrophe has its query written
    // out below.
    auto next = [&](const char* series) { return Value(file, std::string("SELECT NextID FROM GIDTAB WHERE Name = '") + series + "'"); };
    LONG id = 0;
    ASSERT_EQ(gateway->GetNextID(const_cast<char*>("Complic"), &id), S_OK);
    EXPECT_EQ(id, 57);
    EXPECT_EQ(next("Complic"), "58");
    EXPECT_EQ(gateway->TryResetNextID(const_cast<char*>("Complic"), 55), S_OK);
    EXPECT_EQ(next("Complic"), "58");
    EXPECT_EQ(gateway->TryResetNextID(const_cast<char*>("Complic"), 57), S_OK);
    EXPECT_EQ(next("Complic"), "57");

    // The caller passes the apostrophe as it is; doubling it is a matter for SQL text only.
    ASSERT_EQ(gateway->GetNextID(const_cast<char*>("O'X"), &id), S_OK);
    EXPECT_EQ(id, 9);
    EXPECT_EQ(Value(file, "SELECT NextID FROM GIDTAB WHERE Name = 'O''X'"), "10");

    // An unknown series is not created on demand, and the caller's number stays unchanged.
    id = -3;
    EXPECT_EQ(gateway->GetNextID(const_cast<char*>("Nowhere"), &id), S_FALSE);
    EXPECT_EQ(id, -3);
    EXPECT_EQ(Value(file, "SELECT COUNT(*) FROM GIDTAB WHERE Name = 'Nowhere'"), "0");
}

TEST_F(GatewayFrameTest, TwoProcessesShareOneSeriesWithoutRepeats)
{
    Exec(TableFile("GIDTAB", true), "UPDATE GIDTAB SET NextID = 1 WHERE Name = 'Medicatn'");
    // Settled before the fork so that both processes know the path; the child's numbers come back
    // through this file because memory is not shared.
    const std::string childOut = dir.File("child.txt");
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    // Each process opens a gateway of its own after the fork, so that the two compete for the
    // series as separate programs would.
    auto take = [&](std::ostream& out) {
        ComPtr<IComLorantDB> db;
        if (OpenGateway(db) != S_OK) return false;
        for (int i = 0; i < 500; ++i) {
            LONG id = 0;
            if (db->GetNextID(const_cast<char*>("Medicatn"), &id) != S_OK) return false;
            out << id << "\n";
        }
        return true;
    };
    if (child == 0) {
        std::ofstream out(childOut);
        const bool ok = take(out);
        // _exit does not flush C++ streams, so the file must be closed first. It also keeps the
        // child from running the parent's test teardown.
        out.close();
        ::_exit(ok ? 0 : 1);
    }
    std::ostringstream mine;
    // Runs while the child is taking numbers too. A failure here does not end the test, so the
    // child is still waited for.
    EXPECT_TRUE(take(mine));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // A set drops repeats, so 1000 members from two times 500 numbers means none was given twice.
    // With 1 as the smallest and 1000 as the largest there is no gap either.
    std::set<long> ids;
    std::istringstream parent(mine.str());
    std::ifstream other(childOut);
    for (std::istream* in : {static_cast<std::istream*>(&parent), static_cast<std::istream*>(&other)})
        for (long id; *in >> id;) ids.insert(id);
    EXPECT_EQ(ids.size(), 1000u);
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), 1000);
    EXPECT_EQ(Value(TableFile("GIDTAB", true), "SELECT NextID FROM GIDTAB WHERE Name = 'Medicatn'"), "1001");
}

TEST_F(GatewayFrameTest, SecurityFlagAndItsMessages)
{
    const std::string file = TableFile("GIDTAB", true);
    // Just a value above 0 turns security on: 0 and -1 both answer 0, and 3 answers 1. A missing
    // row gives S_FALSE with the answer 0 and one message.
    const struct {
        const char* setup;
        HRESULT result;
        LONG answer;
        const char* message;
    } cases[] = {
        {"UPDATE GIDTAB SET NextID = 0 WHERE Name = 'Se'", S_OK, 0, nullptr},
        {"UPDATE GIDTAB SET NextID = -1 WHERE Name = 'Se'", S_OK, 0, nullptr},
        {"UPDATE GIDTAB SET NextID = 3 WHERE Name = 'Se'", S_OK, 1, nullptr},
        {"DELETE FROM GIDTAB WHERE Name = 'Se'", S_FALSE, 0, "No records in table GIDTAB.DB for Security"},
    };
    for (const auto& c : cases) {
        Exec(file, c.setup);
        // Messages pile up across calls, so the list is emptied before each case.
        messages.clear();
        // 7 is no valid answer, so a result that was not written would be noticed, also on
        // failure.
        LONG answer = 7;
        EXPECT_EQ(gateway->GetSecurity(&answer), c.result) << c.setup;
        EXPECT_EQ(answer, c.answer) << c.setup;
        EXPECT_EQ(messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.setup;
    }
    // This gateway is created but never opened; it reports that instead of a missing row.
    ComPtr<IComLorantDB> closed;
    ASSERT_EQ(closed.CreateInstance("LorantPro.ComLorantDB"), S_OK);
    messages.clear();
    LONG answer = 7;
    EXPECT_EQ(closed->GetSecurity(&answer), S_FALSE);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(messages, std::vector<std::string>{"Database not open."});
}

TEST_F(GatewayFrameTest, CountsTakeOnlySimpleFilters)
{
    const std::string patientFile = TableFile("PATIENT");
    // The file's bytes are kept so that the end of the test can show that no filter changed the
    // table.
    const auto before = beacon::testing::ReadFile(patientFile);
    // Comparisons of a column with a number, joined by AND in either case, are counted. Other
    // filters are not run and give 0: "ID = 12 OR 1=1" would otherwise match all 3 patients. The
    // result is S_OK in both situations, so a caller cannot tell a refused filter from one without
    // matches.
    const struct {
        const char* table;
        const char* filter;
        INT count;
    } cases[] = {
        {"PATIENT", nullptr, 3},
        {"PATIENT", "", 3},
        {"PATIENT", "ID = 2", 1},
        {"patient", "ID >= 2 and GroupCID = 1", 2},
        {"LOGBOOK", "ID = 1 AND BG > 0", description.logbookRowsPerPatient},
        {"PATIENT", "ID = 12 OR 1=1", 0},
        {"PATIENT", "1=1; DROP TABLE PATIENT", 0},
        {"PATIENT", "ID = (SELECT MAX(ID) FROM PATIENT)", 0},
        {"PATIENT", "Nosuch = 1", 0},
        {"PATIENT", "LastName = 'Smith'", 0},
        {"NOSUCH", nullptr, 0},
    };
    for (const auto& c : cases) {
        INT count = -1;
        EXPECT_EQ(gateway->GetCount(&count, const_cast<char*>(c.table), const_cast<char*>(c.filter)), S_OK);
        EXPECT_EQ(count, c.count) << c.table << " " << (c.filter ? c.filter : "null");
    }
    EXPECT_EQ(beacon::testing::ReadFile(patientFile), before);
    // Asking for an unknown table must not leave a new, empty file behind.
    EXPECT_FALSE(fs::exists(TableFile("NOSUCH")));
}

} // namespace
} // namespace legacy::testing
