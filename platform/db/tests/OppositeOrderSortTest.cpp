// A set read in the opposite order of its sort holds the rows the engine
// gives in the sort's order, rows of one key keeping their key order: the
// diary lists read latest first that way, from the table's index on patient
// and time, so that the engine sorts nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/Recordset.h"
#include "platform/db/tests/RowTexts.h"
#include "platform/db/tests/TempDir.h"

namespace platform::db::testing {
namespace {

// Patient 1: 150 readings, three at each time, every fifth without a value;
// patient 2: two; patient 3: none; patient 4: times of every kind another
// program could leave (a text, none, whole and fractional).
constexpr const char* kReadingsSchema = R"(
CREATE TABLE READINGS (ReadingID INTEGER PRIMARY KEY AUTOINCREMENT, Patient INTEGER, At DATETIME, Value DOUBLE);
CREATE INDEX READINGS_Patient ON READINGS (Patient, At);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 149)
INSERT INTO READINGS (Patient, At, Value)
SELECT 1, 40000.0 + ((i * 37) % 50) / 4.0, CASE WHEN i % 5 = 0 THEN NULL ELSE 80 + (i * 13) % 90 END FROM n;
INSERT INTO READINGS (Patient, At, Value) VALUES (2, 40001.0, 101), (2, 40003.0, 102);
INSERT INTO READINGS (Patient, At, Value) VALUES (4, 40000.5, 1), (4, NULL, 2), (4, 'garbage', 3), (4, 40001, 4),
                                                 (4, 40000.5, 5), (4, 'garbage', 6), (4, NULL, 7);
)";

class OppositeOrderSortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = makeDatabase(dir, kReadingsSchema);
        client = Connection::create();
        client->setCursorLocation(CursorLocation::Client);
        client->open(path);
    }

    std::shared_ptr<Recordset> read(const std::string& sql, const std::vector<Value>& parameters)
    {
        auto rs = Recordset::create();
        rs->open(sql, client, CursorType::Static, LockType::BatchOptimistic, CommandType::Text, parameters);
        return rs;
    }

    TempDir dir;
    std::filesystem::path path;
    std::shared_ptr<Connection> client;
};

TEST_F(OppositeOrderSortTest, HoldsTheEnginesRowsInTheSortsOrder)
{
    const std::string every = "SELECT * FROM READINGS WHERE Patient = ?";
    const std::string range = every + " AND (At BETWEEN ? AND ?)";
    struct Case {
        const char* name;
        std::string read;  // the set's statement
        std::vector<Value> parameters;
        const char* sort;
        std::string reference;  // the same rows as the engine orders them
    };
    const Case cases[] = {
        {"LatestFirstTiesInKeyOrder", every + " ORDER BY At ASC, ReadingID", {1}, "At DESC",
         every + " ORDER BY At DESC, ReadingID"},
        {"EarliestFirst", every + " ORDER BY At ASC, ReadingID", {1}, "At ASC", every + " ORDER BY At, ReadingID"},
        {"RangeEdgesIncluded", range + " ORDER BY At ASC, ReadingID", {1, 40001.0, 40003.0}, "At DESC",
         range + " ORDER BY At DESC, ReadingID"},
        {"TwoRows", every + " ORDER BY At ASC, ReadingID", {2}, "At DESC", every + " ORDER BY At DESC, ReadingID"},
        {"TimesOfEveryKind", every + " ORDER BY At ASC, ReadingID", {4}, "At DESC",
         every + " ORDER BY At DESC, ReadingID"},
        {"NoRows", every + " ORDER BY At ASC, ReadingID", {3}, "At DESC", every + " ORDER BY At DESC, ReadingID"},
        {"ByValueSomeMissing", every + " ORDER BY Value ASC, ReadingID", {1}, "Value DESC",
         every + " ORDER BY Value DESC, ReadingID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rs = read(c.read, c.parameters);
        rs->setSort(c.sort);
        auto expected = read(c.reference, c.parameters);
        EXPECT_EQ(RowTexts(*rs), RowTexts(*expected));
    }
}

} // namespace
} // namespace platform::db::testing
