// The system configuration through the system data object over a real
// database: defaults of a fresh database, puts that validate and store the
// whole row, round trips through the table, the schema version, and the
// start-up with a wrong access key.
#include "OrviaServerFixture.h"

#include "platform/com/Bstr.h"
#include "testing/OtherDatabaseProgram.h"

using namespace VELORVIADATALib;
using platform::com::Bstr;
using platform::com::ComPtr;

namespace {

// Sets and reads the configuration through ISysConfig and compares it with the SYS_CONFIG table
// underneath. Until something is put, the getters answer with defaults and the table stays empty;
// the first accepted put writes one row with all four settings, and later puts update that row.
// The folders behave alike, so pointers to member functions let one helper and one table of cases
// serve all three. The last tests go beyond the row, to the schema version and to starts with a
// wrong key or a closed broker.
class SysConfigStoreTest : public OrviaData::testing::OrviaServerFixture {
protected:
    void SetUp() override
    {
        OrviaServerFixture::SetUp();
        store = InitializedStore();
        config = store.As<ISysConfig>();
        ASSERT_TRUE(config);
    }
    std::string Folder(HRESULT (ISysConfig::*get)(BSTR*))
    {
        // Owns the string the getter returns and frees it when the helper ends.
        Bstr text;
        EXPECT_EQ((config.Get()->*get)(text.GetAddress()), S_OK);
        return text.ToUtf8();
    }
    std::int16_t Port()
    {
        std::int16_t port = 0;
        EXPECT_EQ(config->GetMeterSerialPort(&port), S_OK);
        return port;
    }

    ComPtr<IOrvDataInit> store;
    ComPtr<ISysConfig> config;
};

TEST_F(SysConfigStoreTest, FreshDatabaseGivesDefaultsBelowTheInstallationFolder)
{
    EXPECT_EQ(Folder(&ISysConfig::GetBackupDirectory), installation.Root() + "/BACKUP");
    EXPECT_EQ(Folder(&ISysConfig::GetImportDirectory), installation.Root() + "/IMEX");
    EXPECT_EQ(Folder(&ISysConfig::GetExportDirectory), installation.Root() + "/IMEX");
    EXPECT_EQ(Port(), 1);
    // Reading defaults must not store them; otherwise the folders would be fixed in the table from
    // the first read.
    EXPECT_TRUE(Rows("SELECT * FROM SYS_CONFIG").empty());
}

TEST_F(SysConfigStoreTest, InvalidPutsChangeNothing)
{
    // 5 and 0 lie just outside the accepted ports 1 to 4.
    EXPECT_EQ(config->PutMeterSerialPort(5), E_FAIL);
    EXPECT_EQ(config->PutMeterSerialPort(0), E_FAIL);
    EXPECT_EQ(config->PutBackupDirectory(Bstr("").Get()), E_FAIL);
    // A null folder is refused like an empty one, with E_FAIL and not E_POINTER.
    EXPECT_EQ(config->PutBackupDirectory(nullptr), E_FAIL);
    EXPECT_EQ(config->PutExportDirectory(Bstr(std::string(255, 'x')).Get()), E_FAIL);
    EXPECT_EQ(Port(), 1);
    EXPECT_EQ(Folder(&ISysConfig::GetBackupDirectory), installation.Root() + "/BACKUP");
    EXPECT_TRUE(Rows("SELECT * FROM SYS_CONFIG").empty());
}

TEST_F(SysConfigStoreTest, FirstPutStoresTheWholeRow)
{
    // Only the port is put, yet the folder columns must hold the defaults, since the row is
    // written as a whole.
    ASSERT_EQ(config->PutMeterSerialPort(3), S_OK);
    const auto rows = Rows("SELECT * FROM SYS_CONFIG");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toInt32(), 3);
    // Export and import share one default, so these two columns cannot be told apart here; the
    // round trips below do that with one folder at a time.
    EXPECT_EQ(rows[0][1].toText(), installation.Root() + "/IMEX");
    EXPECT_EQ(rows[0][2].toText(), installation.Root() + "/IMEX");
    EXPECT_EQ(rows[0][3].toText(), installation.Root() + "/BACKUP");
}

struct RoundTrip {
    const char* name;
    HRESULT (ISysConfig::*put)(BSTR);
    HRESULT (ISysConfig::*get)(BSTR*);
    int column; // of SYS_CONFIG
};

const RoundTrip c_folders[] = {
    {"Export", &ISysConfig::PutExportDirectory, &ISysConfig::GetExportDirectory, 1},
    {"Import", &ISysConfig::PutImportDirectory, &ISysConfig::GetImportDirectory, 2},
    {"Backup", &ISysConfig::PutBackupDirectory, &ISysConfig::GetBackupDirectory, 3},
};

TEST_F(SysConfigStoreTest, FoldersRoundTripThroughTheTable)
{
    // Texts that would break a statement built from them, and the longest folder.
    const std::string values[] = {"/home/o'hara/Beacon exports", "/tmp/x'; DELETE FROM SYS_CONFIG; --",
                                  std::string(254, 'f'), "/data/Zürich"};
    for (const RoundTrip& c : c_folders) {
        for (const std::string& value : values) {
            // The temporary string lives until the end of the whole call, so the pointer passed
            // stays valid throughout.
            ASSERT_EQ((config.Get()->*c.put)(Bstr(value).Get()), S_OK) << c.name;
            EXPECT_EQ(Folder(c.get), value) << c.name;
            const auto rows = Rows("SELECT * FROM SYS_CONFIG");
            // Twelve puts, four values for each of three folders, must all land in the same row.
            ASSERT_EQ(rows.size(), 1u) << c.name;
            EXPECT_EQ(rows[0][c.column].toText(), value) << c.name;
        }
    }
    // Stores a port other than the 2 written by SQL next, so that reading 2 proves the value came
    // from the table.
    ASSERT_EQ(config->PutMeterSerialPort(4), S_OK);

    // A later start reads the stored row, whatever the installation folder.
    Execute("UPDATE SYS_CONFIG SET MeterSerialPort = 2, BackupDirectory = '/media/usb'");
    ComPtr<IOrvDataInit> restarted = InitializedStore();
    // These reads go through config, obtained before the restart, so the older object must give
    // the new values too. The export folder is the last value put in the loop above.
    EXPECT_EQ(Port(), 2);
    EXPECT_EQ(Folder(&ISysConfig::GetBackupDirectory), "/media/usb");
    EXPECT_EQ(Folder(&ISysConfig::GetExportDirectory), "/data/Zürich");
}

// Another program holds the database (a read, its write lock): a setting
// put meanwhile is refused and told, the file keeps the one before, and put
// again once the other program has ended it lands.
TEST_F(SysConfigStoreTest, APutRefusedByAnotherProgramIsToldAndPutAgainLands)
{
    ASSERT_EQ(config->PutMeterSerialPort(3), S_OK);
    for (const char* hold : {"sql BEGIN; SELECT count(*) FROM SYS_CONFIG", "sql BEGIN IMMEDIATE"}) {
        SCOPED_TRACE(hold);
        beacon::testing::OtherDatabaseProgram other(installation.DatabasePath());
        ASSERT_EQ(other(hold), "ok");
        EXPECT_TRUE(FAILED(config->PutMeterSerialPort(4)));
        // Read through the other program, so the answer comes from the database and not from
        // anything the store remembers.
        EXPECT_EQ(other("value SELECT MeterSerialPort FROM SYS_CONFIG"), "value 3");
        EXPECT_EQ(other("sql ROLLBACK"), "ok");
        // Puts the very value that was just refused. If the store had kept 4 despite the refusal
        // and skipped an unchanged value, this put would never reach the table.
        ASSERT_EQ(config->PutMeterSerialPort(4), S_OK);
        EXPECT_EQ(other("value SELECT MeterSerialPort FROM SYS_CONFIG"), "value 4");
        // Back to 3, which the next round expects to find after its refused put.
        ASSERT_EQ(config->PutMeterSerialPort(3), S_OK);
    }
}

TEST_F(SysConfigStoreTest, ValidationAndCriteria)
{
    const struct {
        std::string folder;
        _E_VALIDATION valid;
    } folders[] = {{"", DATA_REQUIRED_DATA_MISSING},
                   {"/a", DATA_VALID},
                   {std::string(254, 'a'), DATA_VALID},
                   {std::string(255, 'a'), DATA_TEXT_EXCEEDS_MAX_LEN}};
    for (const auto& f : folders) {
        for (auto validate : {&ISysConfig::ValidateBackupDirectory, &ISysConfig::ValidateExportDirectory,
                              &ISysConfig::ValidateImportDirectory}) {
            // Starts with a value that none of the cases expects, so a verdict that is never
            // written shows up.
            _E_VALIDATION valid = static_cast<_E_VALIDATION>(-1);
            EXPECT_EQ((config.Get()->*validate)(Bstr(f.folder).Get(), &valid), f.valid == DATA_VALID ? S_OK : E_FAIL);
            // Reports the length rather than the folder, which tells the 254 and 255 character
            // cases apart at a glance.
            EXPECT_EQ(valid, f.valid) << f.folder.size();
        }
    }
    const struct {
        std::int16_t port;
        _E_VALIDATION valid;
    } ports[] = {
        {0, DATA_BELOW_LIMIT}, {1, DATA_VALID}, {4, DATA_VALID}, {5, DATA_ABOVE_LIMIT}, {-3, DATA_BELOW_LIMIT}};
    for (const auto& p : ports) {
        _E_VALIDATION valid = static_cast<_E_VALIDATION>(-1);
        EXPECT_EQ(config->ValidateMeterSerialPort(p.port, &valid), p.valid == DATA_VALID ? S_OK : E_FAIL);
        EXPECT_EQ(valid, p.valid) << p.port;
    }

    _S_TEXT_DESCR text{};
    ASSERT_EQ(config->GetImportDirectoryValidationCriteria(&text), S_OK);
    EXPECT_EQ(text.bApplicable, 1);
    EXPECT_EQ(text.bRequired, 1);
    EXPECT_EQ(text.nMaxLen, 254);
    _S_NUMERIC_DESCR number{};
    ASSERT_EQ(config->GetMeterSerialPortValidationCriteria(&number), S_OK);
    // The same bounds as the cases above, where 1 and 4 pass and 0 and 5 fail; the default of 1 is
    // what a fresh database gives.
    EXPECT_EQ(number.dMinValue, 1);
    EXPECT_EQ(number.dMaxValue, 4);
    EXPECT_EQ(number.dDefaultValue, 1);
}

TEST_F(SysConfigStoreTest, SchemaVersion)
{
    Bstr version;
    ASSERT_EQ(config->GetSchemaVersion(version.GetAddress()), S_OK);
    EXPECT_EQ(version.ToUtf8(), "1.000000");
    Execute("DELETE FROM DATABASE_INFO");
    // The same string variable is passed again, so the null checked next shows that the earlier
    // version text does not outlast a failed read.
    EXPECT_EQ(config->GetSchemaVersion(version.GetAddress()), E_ODT_RECORD_NOT_FOUND);
    EXPECT_EQ(version.Get(), nullptr);
}

TEST_F(SysConfigStoreTest, WrongAccessKeyIsRefused)
{
    // A second object is used because the fixture's store is already initialized with the right
    // key.
    ComPtr<IOrvDataInit> other = Create<IOrvDataInit>(CLSID_CoOrviaData);
    EXPECT_EQ(other->Initialize(key + 1), E_ADO_COULD_NOT_CONNECT);
    EXPECT_NE(ErrorLog().find("E_ADO_COULD_NOT_CONNECT\tUnable to connect to database."), std::string::npos)
        << ErrorLog();
    // A zero key keeps the key kept before, which is the wrong one now.
    EXPECT_EQ(other->Initialize(0), E_ADO_COULD_NOT_CONNECT);
    EXPECT_EQ(other->Initialize(key), S_OK);
    // Zero now succeeds where it failed before, because the key kept last is the right one.
    EXPECT_EQ(other->Initialize(0), S_OK);
}

TEST_F(SysConfigStoreTest, MeasurementObjectNeedsTheDatabase)
{
    // The measurement object has no key to be given later: with the broker closed, its creation
    // already fails and the pointer stays empty.
    ASSERT_EQ(installation.CloseBroker(), S_OK);
    ComPtr<IUnits> units;
    EXPECT_EQ(units.CreateInstance(CLSID_CoMeasurement), E_ADO_COULD_NOT_CONNECT);
    EXPECT_FALSE(units);
}

} // namespace
