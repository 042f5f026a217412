// The checks of a database against this program's schema: a database the
// schema scripts made passes them, and the reference they build is gone
// afterwards. (The faults they find are shown where the broker and restore
// use them.)
#include <gtest/gtest.h>

#include "data/common/DatabaseCheck.h"
#include "data/common/DatabaseSchema.h"
#include "platform/db/tests/TempDir.h"

namespace {

using platform::db::testing::TempDir;

TEST(DatabaseCheck, ADatabaseMadeByTheScriptsPassesAndExtraTablesAreLetBe)
{
    TempDir dir;
    const auto path = dir.path() / "Beacon.db";
    DatabaseSchema::createDatabase(path);
    auto connection = platform::db::Connection::create();
    connection->open(path);
    EXPECT_EQ(DatabaseCheck::ForeignFault(*connection), "");
    EXPECT_EQ(DatabaseCheck::SchemaFault(*connection), "");
    connection->execute("CREATE TABLE NOTES (Text TEXT)");
    EXPECT_EQ(DatabaseCheck::SchemaFault(*connection), "");
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".reference"));
}

TEST(DatabaseCheck, AnExtraColumnOrIndexIsNotThisProgramsSchema)
{
    struct Case {
        const char* change;
        const char* fault;
    };
    const Case cases[] = {
        {"ALTER TABLE PUMP ADD COLUMN Colour TEXT",
         "column 5 of the table PUMP is not this program's (Colour TEXT 0 NULL 0)"},
        {"CREATE UNIQUE INDEX PUMP_Unique ON PUMP (PumpEnabled)",
         "the table PUMP has an index this program does not make (PUMP_Unique 1 0 PumpEnabled BINARY 0)"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto path = dir.path() / "Beacon.db";
        DatabaseSchema::createDatabase(path);
        auto connection = platform::db::Connection::create();
        connection->open(path);
        connection->execute(c.change);
        EXPECT_EQ(DatabaseCheck::SchemaFault(*connection), c.fault) << c.change;
    }
}

} // namespace
