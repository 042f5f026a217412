// The common database layer over a real broker: key, connections, the save
// transaction, the three ways record sets are opened, table names and the
// error-log line.
#include <gtest/gtest.h>

#include <cstring>

#include "data/common/CCommonDatabase.h"
#include "VelDBAccess/VelDBAccess.h"
#include "platform/db/DbInterfaces.h"
#include "testing/TempBeaconDatabase.h"

namespace {

// Each test runs on a temporary install with a broker of its own. The key and the connections live
// in CCommonDatabase's static functions, not in an object, so SetUp fills them and TearDown drops
// them; otherwise one test's connections would reach the next.
class CommonDatabaseTest : public ::testing::Test {
protected:
    // The key has to be set before the connections are made, since CreateConnection asks the
    // broker with it. A failed ASSERT here keeps the test body from running, but TearDown still
    // runs.
    void SetUp() override
    {
        key = install.OpenBroker();
        ASSERT_NE(key, 0u);
        ASSERT_EQ(CCommonDatabase::SetAccessKey(key), S_OK);
        ASSERT_EQ(CCommonDatabase::CreateConnection(CCommonDatabase::kClientSide), S_OK);
        ASSERT_EQ(CCommonDatabase::CreateConnection(CCommonDatabase::kServerSide), S_OK);
    }
    // GoogleTest calls this before it destroys the fixture, so the connections are given up while
    // the temporary install still exists.
    void TearDown() override { CCommonDatabase::ReleaseConnections(); }

    // Counts through the server-side connection, the one the tests write through. A table that
    // does not exist makes OpenRecordset throw, which EveryNamedTableExists relies on.
    long count(const char* table)
    {
        std::shared_ptr<platform::db::Recordset> rs;
        CCommonDatabase::OpenRecordset(rs, table, false, false, CCommonDatabase::kServerSide);
        return rs->recordCount();
    }

    beacon::testing::TempBeaconDatabase install;
    // Zero until SetUp has opened the broker; SetAccessKey refuses zero.
    DWORD key = 0;
};

TEST_F(CommonDatabaseTest, AZeroKeyIsRefusedAndTheOldOneStays)
{
    EXPECT_EQ(CCommonDatabase::SetAccessKey(0), E_FAIL);
    EXPECT_EQ(CCommonDatabase::AccessKey(), key);
}

TEST_F(CommonDatabaseTest, ConnectionsAreTheBrokersOwn)
{
    // The broker hands out its connection as a plain IUnknown; connectionOf finds the connection
    // behind it, so the comparison below is one of identity, not of equal settings.
    IUnknown* lent = nullptr;
    VELDBACCESSLib::IConnections* broker = nullptr;
    ASSERT_EQ(install.Broker()->QueryInterface(&broker), S_OK);
    ASSERT_EQ(broker->GetConnection(key, VELDBACCESSLib::SERVER_SIDE_CURSOR, &lent), S_OK);
    broker->Release();
    EXPECT_EQ(CCommonDatabase::Connection(CCommonDatabase::kServerSide), platform::db::connectionOf(lent));
    EXPECT_EQ(CCommonDatabase::Connection(CCommonDatabase::kClientSide)->cursorLocation(),
              platform::db::CursorLocation::Client);
}

TEST_F(CommonDatabaseTest, CreateConnectionRefusesAWrongKeyOrCursor)
{
    const auto before = CCommonDatabase::Connection(CCommonDatabase::kServerSide);
    // Both refusals in this test return the same code; the log line is what tells a bad cursor
    // from a bad key.
    EXPECT_EQ(CCommonDatabase::CreateConnection(2), E_ADO_COULD_NOT_CONNECT);
    // A wrong key that is not zero goes unnoticed until CreateConnection takes it to the broker.
    CCommonDatabase::SetAccessKey(key + 1);
    EXPECT_EQ(CCommonDatabase::CreateConnection(CCommonDatabase::kServerSide), E_ADO_COULD_NOT_CONNECT);
    EXPECT_EQ(CCommonDatabase::Connection(CCommonDatabase::kServerSide), before); // kept as it was
    const std::string log = install.ErrorLog();
    EXPECT_NE(log.find("ADO error 0xCFEA0001, CCommonDatabase::CreateConnection() - Invalid cursor location."),
              std::string::npos)
        << log;
    EXPECT_NE(
        log.find("ADO error 0x8FEA0008, CCommonDatabase::CreateConnection() - Unable to get database connection."),
        std::string::npos)
        << log;
}

TEST_F(CommonDatabaseTest, RecordSetsOpenInTheThreeWays)
{
    // One way of opening and what the set must look like afterwards. Client-side sets hold their
    // rows themselves and have no active connection once open; server-side sets stay attached.
    struct Case {
        int cursor;
        bool writable;
        platform::db::CursorLocation location;
        bool attached;
        // The lock depends on both inputs: kServerSide gives Optimistic when writable and ReadOnly
        // when not, while the two writable client-side kinds differ in nothing but this.
        platform::db::LockType lock;
    } cases[] = {
        {CCommonDatabase::kClientSide, true, platform::db::CursorLocation::Client, false,
         platform::db::LockType::BatchOptimistic},
        {CCommonDatabase::kServerSide, true, platform::db::CursorLocation::Server, true,
         platform::db::LockType::Optimistic},
        {CCommonDatabase::kClientSideOptimistic, true, platform::db::CursorLocation::Client, false,
         platform::db::LockType::Optimistic},
        {CCommonDatabase::kServerSide, false, platform::db::CursorLocation::Server, true,
         platform::db::LockType::ReadOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        std::shared_ptr<platform::db::Recordset> rs;
        // The fresh database has no patient, so the query finds no row; the properties checked
        // below must hold for an empty set too.
        CCommonDatabase::OpenRecordset(rs, "SELECT * FROM PATIENT WHERE InternalPatientID = ?", true, c.writable,
                                       c.cursor, {platform::db::Value(0)});
        EXPECT_EQ(rs->cursorLocation(), c.location);
        EXPECT_EQ(rs->activeConnection() != nullptr, c.attached);
        EXPECT_EQ(rs->lockType(), c.lock);
        CCommonDatabase::CloseRecordset(rs);
        EXPECT_FALSE(rs->isOpen());
        CCommonDatabase::CloseRecordset(rs); // closing twice is harmless
    }
    std::shared_ptr<platform::db::Recordset> rs;
    // A failed open reaches the caller as an exception, not as a result code.
    EXPECT_THROW(CCommonDatabase::OpenRecordset(rs, "NO_SUCH_TABLE", false, false, 1), platform::db::DbError);
}

TEST_F(CommonDatabaseTest, AClientSideSetIsReadableAfterTheDatabaseCloses)
{
    std::shared_ptr<platform::db::Recordset> stored;
    CCommonDatabase::OpenRecordset(stored, "PHYSICIAN", false, true, CCommonDatabase::kServerSide);
    stored->addNew();
    stored->setValue("LastName", "Okafor");
    stored->update();
    std::shared_ptr<platform::db::Recordset> rs;
    // The set is opened while the broker is still up and finds the row despite the small first
    // letter of the parameter.
    CCommonDatabase::OpenRecordset(rs, "SELECT * FROM PHYSICIAN WHERE LastName = ?", true, false,
                                   CCommonDatabase::kClientSide, {platform::db::Value("okafor")});
    // From here on the rows can come from nowhere but the client-side set's own copy.
    ASSERT_EQ(install.CloseBroker(), S_OK);
    EXPECT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->value("LastName").toText(), "Okafor");
}

TEST_F(CommonDatabaseTest, TheSaveTransactionCommitsOrRollsBack)
{
    // BeginTran writes the nesting level here: 1 for a transaction that is not inside another.
    long level = 0;
    ASSERT_EQ(CCommonDatabase::BeginTran(CCommonDatabase::kServerSide, &level), S_OK);
    EXPECT_EQ(level, 1);
    std::shared_ptr<platform::db::Recordset> rs;
    CCommonDatabase::OpenRecordset(rs, "PATIENT", false, true, CCommonDatabase::kServerSide);
    rs->addNew();
    rs->setValue("LastName", "Rolled");
    rs->update();
    // The row was already written by update(), so the count of 0 below shows that the rollback
    // took it back.
    ASSERT_EQ(CCommonDatabase::RollbackTran(CCommonDatabase::kServerSide), S_OK);
    EXPECT_EQ(count("PATIENT"), 0);

    ASSERT_EQ(CCommonDatabase::BeginTran(CCommonDatabase::kServerSide, &level), S_OK);
    // The record set opened in the first transaction is still usable after its rollback.
    rs->addNew();
    rs->setValue("LastName", "Kept");
    rs->update();
    ASSERT_EQ(CCommonDatabase::CommitTran(CCommonDatabase::kServerSide), S_OK);
    EXPECT_EQ(count("PATIENT"), 1);
    EXPECT_EQ(CCommonDatabase::RefreshReadCache(), S_OK);

    // No transaction is open any more, so both calls fail, each with its own code.
    EXPECT_EQ(CCommonDatabase::CommitTran(CCommonDatabase::kServerSide), E_ADO_COMMIT_TRAN_ERROR);
    EXPECT_EQ(CCommonDatabase::RollbackTran(CCommonDatabase::kServerSide), E_ADO_ROLLBACK_TRAN_ERROR);
    CCommonDatabase::ReleaseConnections();
    // Without a connection the result is the same error code as without a transaction.
    EXPECT_EQ(CCommonDatabase::CommitTran(CCommonDatabase::kServerSide), E_ADO_COMMIT_TRAN_ERROR);
    EXPECT_EQ(CCommonDatabase::BeginTran(CCommonDatabase::kServerSide, &level), S_OK); // connects again first
    EXPECT_EQ(CCommonDatabase::RollbackTran(CCommonDatabase::kServerSide), S_OK);
    EXPECT_NE(install.ErrorLog().find("in CCommonDatabase::CommitTran()"), std::string::npos);
}

// Needs no fixture: the names are found without a broker or a connection.
TEST(CommonDatabaseTables, NamesByIndex)
{
    char buffer[82];
    // The return value is the length without the terminating zero: 8 for REMINDER, which therefore
    // needs a buffer of 9.
    EXPECT_EQ(CCommonDatabase::GetTableName(22, buffer, sizeof buffer), 8);
    EXPECT_STREQ(buffer, "REMINDER");
    // A marker that must survive the three refused calls below: they return 0 and leave the buffer
    // alone.
    std::strcpy(buffer, "untouched");
    EXPECT_EQ(CCommonDatabase::GetTableName(28, buffer, sizeof buffer), 0);
    EXPECT_EQ(CCommonDatabase::GetTableName(-1, buffer, sizeof buffer), 0);
    EXPECT_EQ(CCommonDatabase::GetTableName(CCommonDatabase::REMINDER, buffer, 8), 0); // no room for the end
    EXPECT_STREQ(buffer, "untouched");
}

TEST_F(CommonDatabaseTest, EveryNamedTableExists)
{
    for (int i = 0; i < CCommonDatabase::kTableCount; ++i) {
        char name[82];
        ASSERT_GT(CCommonDatabase::GetTableName(i, name, sizeof name), 0);
        // The count itself does not matter; opening the table is the check.
        EXPECT_NO_THROW(count(name)) << name;
    }
}

TEST_F(CommonDatabaseTest, DatabaseErrorsGoToTheLog)
{
    // S_OK says that the line was logged; it does not pass on the reported E_FAIL, which appears
    // in the line as 0x80004005.
    EXPECT_EQ(CCommonDatabase::ReportAdoError("E_MPT_DATABASE_ERR", E_FAIL, "Error in CPatient::Save()."), S_OK);
    EXPECT_NE(install.ErrorLog().find("E_MPT_DATABASE_ERR\tADO error 0x80004005, Error in CPatient::Save()."),
              std::string::npos)
        << install.ErrorLog();
}

} // namespace
