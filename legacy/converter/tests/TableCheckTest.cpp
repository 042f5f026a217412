#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>

#include "TableCheck.h"
#include "testing/TempDir.h"

namespace VelKjfConv {
namespace {

using beacon::testing::TempDir;

void Run(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

std::string Scalar(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

void GoodTable(const TempDir& dir, const std::string& file, const std::string& table) {
    Run(dir.File(file), "CREATE TABLE " + table + "(ID INTEGER, NAME TEXT); CREATE INDEX " + table +
                            "_ID ON " + table + "(ID); INSERT INTO " + table + " VALUES (1, 'a'), (2, 'b');");
}

// An index that misses rows: the index's schema row is taken out while rows
// are added, then put back.
void TableWithStaleIndex(const TempDir& dir, const std::string& file, const std::string& table) {
    GoodTable(dir, file, table);
    std::string path = dir.File(file);
    std::string root = Scalar(path, "SELECT rootpage FROM sqlite_master WHERE type = 'index'");
    std::string sql = Scalar(path, "SELECT sql FROM sqlite_master WHERE type = 'index'");
    Run(path, "PRAGMA writable_schema = ON; DELETE FROM sqlite_master WHERE type = 'index';");
    Run(path, "INSERT INTO " + table + " VALUES (3, 'c'), (4, 'd');");
    Run(path, "PRAGMA writable_schema = ON; INSERT INTO sqlite_master VALUES ('index', '" + table + "_ID', '" + table +
                  "', " + root + ", '" + sql + "');");
}

struct CheckCase {
    const char* name;
    std::function<void(const TempDir&)> make;
    std::vector<std::string> checked;
    std::vector<std::string> repaired;
    std::vector<int> texts;        // texts of the problems, in table order
    const char* firstMessagePart;  // part of the first problem's message
};

class TableCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(TableCheckTest, ChecksTheFourTablesOnly) {
    const CheckCase& c = GetParam();
    TempDir dir;
    dir.WriteFile("BACKUP.DB", "not touched");
    c.make(dir);
    TableCheckResult result = CheckTables(dir.Path());
    EXPECT_EQ(result.checked, c.checked);
    EXPECT_EQ(result.repaired, c.repaired);
    std::vector<int> texts;
    for (const TableProblem& problem : result.problems) texts.push_back(problem.text);
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(result.Passed(), c.texts.empty());
    if (!result.problems.empty() && *c.firstMessagePart) {
        EXPECT_NE(result.problems.front().message.find(c.firstMessagePart), std::string::npos)
            << result.problems.front().message;
    }
    // Nothing is deleted, other files stay as they were.
    EXPECT_TRUE(std::filesystem::exists(dir.File("BACKUP.DB")));
    EXPECT_EQ(beacon::testing::ReadFile(dir.File("BACKUP.DB")), "not touched");
}

INSTANTIATE_TEST_SUITE_P(Cases, TableCheckTest, ::testing::Values(
    CheckCase{"only_patient",
              [](const TempDir& d) { GoodTable(d, "PATIENT.DB", "PATIENT"); },
              {"PATIENT.DB"}, {}, {}, ""},
    CheckCase{"all_four_good",
              [](const TempDir& d) {
                  GoodTable(d, "PATIENT.DB", "PATIENT");
                  GoodTable(d, "LOGBOOK.DB", "LOGBOOK");
                  GoodTable(d, "PAT_CA.DB", "PAT_CA");
                  GoodTable(d, "PAT_DC.DB", "PAT_DC");
              },
              {"PATIENT.DB", "LOGBOOK.DB", "PAT_CA.DB", "PAT_DC.DB"}, {}, {}, ""},
    CheckCase{"lower_case_name_not_checked",
              [](const TempDir& d) { d.WriteFile("patient.db", "garbage that is no database at all............"); },
              {}, {}, {}, ""},
    CheckCase{"stale_index_rebuilt",
              [](const TempDir& d) {
                  GoodTable(d, "PATIENT.DB", "PATIENT");
                  TableWithStaleIndex(d, "LOGBOOK.DB", "LOGBOOK");
              },
              {"PATIENT.DB", "LOGBOOK.DB"}, {"LOGBOOK.DB"}, {}, ""},
    CheckCase{"damaged_file_does_not_stop_the_others",
              [](const TempDir& d) {
                  d.WriteFile("PATIENT.DB", std::string(4096, 'x'));
                  GoodTable(d, "LOGBOOK.DB", "LOGBOOK");
              },
              {"PATIENT.DB", "LOGBOOK.DB"}, {}, {21}, "not a database"},
    CheckCase{"two_tables_in_one_file",
              [](const TempDir& d) {
                  GoodTable(d, "PATIENT.DB", "PATIENT");
                  GoodTable(d, "PATIENT.DB", "OTHER");
              },
              {"PATIENT.DB"}, {}, {53}, ""}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace VelKjfConv
