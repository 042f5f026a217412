// A set of every column of one table ("SELECT * FROM ...", or a table by
// name) takes each row's cells from the engine in one piece. What it holds
// is what a set of the same columns named one by one (read cell by cell)
// holds: every value's kind and content, every field's description, and
// rows that write back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/Recordset.h"
#include "platform/db/tests/TempDir.h"

namespace platform::db::testing {
namespace {

// Values of every kind a stored file can hold, in typed and untyped columns.
constexpr const char* kEveryKindSchema = R"(
CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, N INTEGER, R DOUBLE, S VARCHAR(20), D DATETIME, B BIT,
                U, M MEMO);
INSERT INTO T (N, R, S, D, B, U, M) VALUES
  (1, 1.5, 'text', 45000.25, 1, 'untyped text', 'memo'),
  (NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (9223372036854775807, -0.0, '', 45000, 0, 7, ''),
  (-9223372036854775808, 1e308, 'Zürich ✓', 'not a date', 2, 2.5, x'00ff10'),
  (42, 4.9e-324, 'a' || char(0) || 'b', 45001.5, -1, x'', 'line
break'),
  ('12', '3.25', 77, '45002', '1', NULL, 12);
)";

constexpr const char* kColumnsNamed = "SELECT ID, N, R, S, D, B, U, M FROM T";

class WholeRowReadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = makeDatabase(dir, kEveryKindSchema);
        client = Connection::create();
        client->setCursorLocation(CursorLocation::Client);
        client->open(path);
    }

    std::shared_ptr<Recordset> read(const std::string& source, CommandType type = CommandType::Text)
    {
        auto rs = Recordset::create();
        rs->open(source, client, CursorType::Static, LockType::BatchOptimistic, type);
        return rs;
    }

    // Every field's description and every value's kind and text, in the set's order.
    static std::vector<std::string> Described(Recordset& rs)
    {
        std::vector<std::string> lines;
        for (int f = 0; f < rs.fieldCount(); ++f) {
            const Field field = rs.field(f);
            lines.push_back(field.name() + " " + std::to_string(static_cast<int>(field.type())) + " " +
                            std::to_string(field.definedSize()));
        }
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            std::string row;
            for (int f = 0; f < rs.fieldCount(); ++f) {
                const Value& v = rs.value(f);
                row += std::to_string(static_cast<int>(v.kind())) + ":" + (v.isMissing() ? "" : v.toText()) + "|";
            }
            lines.push_back(row);
        }
        return lines;
    }

    TempDir dir;
    std::filesystem::path path;
    std::shared_ptr<Connection> client;
};

TEST_F(WholeRowReadTest, HoldsWhatTheColumnsReadOneByOneHold)
{
    struct Case {
        const char* name;
        std::string source;
        CommandType type;
        std::string reference;
    };
    const Case cases[] = {
        {"EveryColumn", "SELECT * FROM T ORDER BY ID", CommandType::Text, std::string(kColumnsNamed) + " ORDER BY ID"},
        {"SpacedAndFiltered", "select   *   from T where N > ? or N is null order by ID desc", CommandType::Text,
         std::string(kColumnsNamed) + " WHERE N > 0 OR N IS NULL ORDER BY ID DESC"},
        {"TableByName", "T", CommandType::Table, std::string(kColumnsNamed) + " ORDER BY ID"},
        {"NoRows", "SELECT * FROM T WHERE ID < 0", CommandType::Text, std::string(kColumnsNamed) + " WHERE ID < 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<Recordset> rs;
        if (c.source.find('?') != std::string::npos) {
            rs = Recordset::create();
            rs->open(c.source, client, CursorType::Static, LockType::BatchOptimistic, c.type,
                     std::vector<Value>{Value(std::int64_t{0})});
        } else {
            rs = read(c.source, c.type);
        }
        auto expected = read(c.reference);
        EXPECT_EQ(Described(*rs), Described(*expected));
    }
}

TEST_F(WholeRowReadTest, RowsReadWholeWriteBackAsAnyRow)
{
    auto rs = read("SELECT * FROM T ORDER BY ID");
    rs->moveFirst();
    rs->setValue("S", Value(std::string("changed")));
    rs->update();
    rs->moveNext();
    rs->deleteCurrent();
    rs->updateBatch();
    auto after = read(std::string(kColumnsNamed) + " ORDER BY ID");
    ASSERT_EQ(after->recordCount(), 5);
    after->moveFirst();
    EXPECT_EQ(after->value("S").toText(), "changed");
    after->moveNext();
    EXPECT_EQ(after->value("ID").toInt64(), 3);
}

} // namespace
} // namespace platform::db::testing
