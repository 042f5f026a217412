// A row added through a record set holds afterwards what its table holds:
// the key the database gave it, column defaults for fields left empty, values
// as the column keeps them and what a trigger wrote, whether the set writes
// at once or in a batch.
#include <gtest/gtest.h>

#include "platform/db/Recordset.h"
#include "platform/db/tests/TempDir.h"

namespace platform::db::testing {
namespace {

constexpr const char* kSchema = R"(
CREATE TABLE NOTES (NoteID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(10) COLLATE NOCASE,
                    Qty SMALLINT DEFAULT 5, Stamp DATETIME, Flag BOOLEAN, Amount DOUBLE, Memo MEMO, Code INTEGER);
INSERT INTO NOTES (Name) VALUES ('first');
CREATE TRIGGER Shout AFTER INSERT ON NOTES WHEN NEW.Name = 'shout'
BEGIN UPDATE NOTES SET Name = 'SHOUT' WHERE NoteID = NEW.NoteID; END;
)";

struct Case {
    const char* label;
    std::vector<std::pair<const char*, Value>> given; // every other field is written as NULL
    const char* field;                                // the field to look at
    Value expected;                                   // what the table holds there
};

class InsertReadBackTest : public ::testing::TestWithParam<std::tuple<Case, CursorLocation>> {
protected:
    void SetUp() override
    {
        path = makeDatabase(dir, kSchema);
        connection = Connection::create();
        connection->setCursorLocation(std::get<1>(GetParam()));
        connection->open(path);
    }

    // The newest row as a fresh read finds it.
    std::shared_ptr<Recordset> stored()
    {
        auto rs = Recordset::create();
        rs->open("SELECT * FROM NOTES WHERE NoteID = (SELECT MAX(NoteID) FROM NOTES)", connection,
                 CursorType::Static, LockType::ReadOnly, CommandType::Text);
        return rs;
    }

    TempDir dir;
    std::filesystem::path path;
    std::shared_ptr<Connection> connection;
};

Value given(const Case& c, std::string_view name, bool& found)
{
    for (const auto& [field, value] : c.given)
        if (name == field) return found = true, value;
    found = false;
    return Value::null();
}

TEST_P(InsertReadBackTest, AddedRowHoldsWhatTheTableHolds)
{
    const Case& c = std::get<0>(GetParam());
    const bool batch = std::get<1>(GetParam()) == CursorLocation::Client;
    auto rs = Recordset::create();
    rs->open("NOTES", connection, CursorType::Static, batch ? LockType::BatchOptimistic : LockType::Optimistic,
             CommandType::Table);
    rs->addNew();
    for (int i = 1; i < rs->fieldCount(); ++i) {
        bool found = false;
        Value v = given(c, rs->fieldInfo(i).name, found);
        if (found || rs->fieldInfo(i).name != "Qty") rs->setValue(i, v); // Qty left empty unless given
    }
    rs->update();
    if (batch) rs->updateBatch();

    auto fresh = stored();
    ASSERT_EQ(fresh->recordCount(), 1);
    EXPECT_EQ(rs->value("NoteID").kind(), ValueKind::Integer);
    EXPECT_EQ(rs->value("NoteID").toInt64(), 2); // the key is known without reading the set again
    for (int i = 0; i < rs->fieldCount(); ++i) {
        SCOPED_TRACE(rs->fieldInfo(i).name);
        EXPECT_EQ(rs->value(i), fresh->value(i));
    }
    EXPECT_EQ(rs->value(c.field), c.expected);

    // What the set holds is what an optimistic write checks against: a change goes through.
    rs->setValue("Code", Value(std::int64_t{99}));
    rs->update();
    if (batch) rs->updateBatch();
    EXPECT_EQ(stored()->value("Code").toInt64(), 99);
}

const Case kCases[] = {
    {"EveryFieldGiven",
     {{"Name", Value("kiwi")},
      {"Qty", Value(std::int64_t{4})},
      {"Stamp", Value::date(45000.0)},
      {"Flag", Value(true)},
      {"Amount", Value(2.0)},
      {"Memo", Value("a note")},
      {"Code", Value(std::int64_t{7})}},
     "Stamp",
     Value::date(45000.0)},
    {"EmptyFieldTakesTheDefault", {{"Name", Value("kiwi")}}, "Qty", Value(std::int64_t{5})},
    {"NumericColumnKeepsDigitsAsNumber",
     {{"Qty", Value(std::int64_t{1})}, {"Memo", Value("12")}},
     "Memo",
     Value(std::int64_t{12})},
    {"TriggerChangesTheRow", {{"Name", Value("shout")}, {"Qty", Value(std::int64_t{1})}}, "Name", Value("SHOUT")},
};

INSTANTIATE_TEST_SUITE_P(Cases, InsertReadBackTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(CursorLocation::Server, CursorLocation::Client)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).label) +
                                    (std::get<1>(info.param) == CursorLocation::Server ? "AtOnce" : "InBatch");
                         });

} // namespace
} // namespace platform::db::testing
