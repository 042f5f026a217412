// Another program on a database file, as tests drive it: it holds the file
// from the moment it is started, and one that ended answers nothing; the
// test that drives it goes on, not ended by a write to a program gone.
#include "testing/OtherDatabaseProgram.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

using beacon::testing::OtherDatabaseProgram;

class OtherDatabaseProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }

    beacon::testing::TempDir dir;
    const std::string database = dir.File("test.db");
};

// The file is open before the program is handed over: moved away at once,
// it is still the program's file.
TEST_F(OtherDatabaseProgramTest, HoldsTheFileFromItsStart)
{
    OtherDatabaseProgram program(database);
    ASSERT_EQ(std::rename(database.c_str(), dir.File("aside.db").c_str()), 0);
    EXPECT_EQ(program("sql SELECT count(*) FROM t"), "ok");
}

TEST_F(OtherDatabaseProgramTest, AFileItCannotOpenIsToldAtItsStart)
{
    EXPECT_THROW(OtherDatabaseProgram(dir.File("missing.db")), std::runtime_error);
}

// A command sent to a program that has ended is answered with nothing, and
// the test's own process goes on.
TEST_F(OtherDatabaseProgramTest, AProgramThatEndedAnswersNothing)
{
    OtherDatabaseProgram program(database);
    EXPECT_EQ(program("die"), "");
    EXPECT_EQ(program("sql SELECT 1"), "");
    EXPECT_EQ(program("sql SELECT 1"), "");
}

} // namespace
