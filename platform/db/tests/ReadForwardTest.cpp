// A statement's rows read once, front to back, into a bound buffer: each row
// as a record set's cursor fills the same buffer, without keeping the rows.
#include "platform/db/ReadForward.h"
#include "platform/db/tests/ExpectDbError.h"
#include "platform/db/tests/ItemsTest.h"

#include <vector>

namespace platform::db::testing {
namespace {

class ReadForward : public ItemsTest {
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        // A cut text, NULLs, a whole number in a DATETIME column, a fraction in a SMALLINT one.
        server->executeScript("INSERT INTO ITEMS (Name, Qty, Stamp, Flag) VALUES ('äpfelchen', 2.75, 36966, -1);"
                              "INSERT INTO ITEMS (Name, Qty, Stamp, Flag) VALUES (NULL, NULL, NULL, NULL);");
    }

    // The buffers a record set's cursor leaves at each row.
    std::vector<ItemRow> walked(const std::string& sql, std::span<const Value> parameters, std::size_t maxName)
    {
        ItemRow row;
        RecordBinding binding = row.binding(maxName);
        auto rs = Recordset::create();
        rs->open(sql, server, CursorType::Static, LockType::ReadOnly, CommandType::Text, parameters);
        std::vector<ItemRow> rows;
        if (!rs->isOpen()) return rows;
        rs->bind(binding);
        for (; !rs->eof(); rs->moveNext()) rows.push_back(row);
        return rows;
    }

    std::vector<ItemRow> read(const std::string& sql, std::span<const Value> parameters, std::size_t maxName)
    {
        ItemRow row;
        RecordBinding binding = row.binding(maxName);
        std::vector<ItemRow> rows;
        readForward(*server, sql, parameters, binding, [&] {
            rows.push_back(row);
            return true;
        });
        return rows;
    }
};

TEST_F(ReadForward, EachRowFillsTheBufferAsARecordSetsCursorDoes)
{
    const struct Case {
        const char* sql;
        std::vector<Value> parameters;
        std::size_t maxName;
    } cases[] = {
        {"SELECT * FROM ITEMS ORDER BY ItemID", {}, 10},
        {"SELECT * FROM ITEMS ORDER BY ItemID", {}, 4},
        {"SELECT * FROM ITEMS WHERE Qty >= ? ORDER BY Stamp DESC", {Value(2)}, 10},
        {"SELECT * FROM ITEMS WHERE Name = ?", {Value("none")}, 10},
        // Columns of no declared type take the kind of their first value.
        {"SELECT ItemID, upper(Name), Qty * 1.5, Stamp + 0, Flag FROM ITEMS ORDER BY ItemID", {}, 10},
        {"SELECT ItemID, Name, Qty, Stamp, Flag FROM ITEMS ORDER BY Qty IS NULL, Qty", {}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sql) + " / " + std::to_string(c.maxName));
        const std::vector<ItemRow> expected = walked(c.sql, c.parameters, c.maxName);
        EXPECT_EQ(read(c.sql, c.parameters, c.maxName), expected);
    }
    EXPECT_EQ(read("SELECT * FROM ITEMS ORDER BY ItemID", {}, 4).at(3).name, "äpfe");
}

TEST_F(ReadForward, StopsWhenTheCallerSaysSo)
{
    ItemRow row;
    RecordBinding binding = row.binding(10);
    int calls = 0;
    readForward(*server, "SELECT * FROM ITEMS ORDER BY ItemID", {}, binding, [&] { return ++calls < 2; });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(row.name, "pear");
}

TEST_F(ReadForward, ARowThatDoesNotFitRaisesAndLeavesTheRowBefore)
{
    server->execute("UPDATE ITEMS SET Qty = 40000 WHERE ItemID = 2");
    ItemRow row;
    RecordBinding binding = row.binding(10);
    std::vector<std::string> names;
    const std::string why = expectDbError(kErrDataConversion, [&] {
        readForward(*server, "SELECT * FROM ITEMS ORDER BY ItemID", {}, binding, [&] {
            names.push_back(row.name);
            return true;
        });
    });
    EXPECT_NE(why.find("'Qty'"), std::string::npos) << why;
    EXPECT_EQ(names, std::vector<std::string>{"apple"});
    EXPECT_EQ(row.name, "apple");
    EXPECT_FALSE(server->errors().empty());
}

TEST_F(ReadForward, RefusesWhatARecordSetRefuses)
{
    std::int32_t extra = 0;
    RecordBinding beyond;
    beyond.bind(6, extra);
    RecordBinding one;
    one.bind(1, extra);
    auto never = [] {
        ADD_FAILURE() << "no row expected";
        return false;
    };
    expectDbError(kErrItemNotFound, [&] { readForward(*server, "SELECT * FROM ITEMS", {}, beyond, never); });
    EXPECT_FALSE(server->errors().empty());
    server->clearErrors();
    try {
        readForward(*server, "SELECT * FROM NO_SUCH_TABLE", {}, one, never);
        ADD_FAILURE() << "no error raised";
    } catch (const DbError&) {
        EXPECT_FALSE(server->errors().empty());
    }
    server->close();
    expectDbError(kErrNoConnection, [&] { readForward(*server, "SELECT * FROM ITEMS", {}, one, never); });
}

} // namespace
} // namespace platform::db::testing
