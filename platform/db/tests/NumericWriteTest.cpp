// Numbers that are no reading (NaN, infinities) never reach a stored row,
// whether they come through a field or a statement parameter.
#include <cmath>
#include <limits>

#include "platform/db/tests/ExpectDbError.h"
#include "platform/db/tests/ItemsTest.h"

namespace platform::db::testing {
namespace {

class NumericWrite : public ItemsTest {
protected:
    void SetUp() override
    {
        // The base class creates the database and opens the connection that the script runs on, so
        // it has to go first.
        ItemsTest::SetUp();
        server->executeScript(
            "CREATE TABLE READINGS (ReadingID INTEGER PRIMARY KEY AUTOINCREMENT, Level DOUBLE, Taken DATETIME);"
            "INSERT INTO READINGS (Level, Taken) VALUES (5.5, 36964.5);");
    }

    // The one stored reading as (Level, Taken), read afresh.
    std::pair<Value, Value> stored()
    {
        auto rs = open(server, LockType::ReadOnly, "SELECT Level, Taken FROM READINGS", CommandType::Text);
        // Every check of the stored values thus also fails if a refused write added a row.
        EXPECT_EQ(rs->recordCount(), 1);
        return {rs->value(0), rs->value(1)};
    }

    static void expectConversionError(auto&& write) { expectDbError(kErrDataConversion, write); }
};

TEST_F(NumericWrite, NoFiniteNumberIsSetIntoADoubleOrDateField)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The texts matter as much as the numbers: "1e999" looks like an ordinary number but lies
    // beyond the range of a double, about 1.8e308, so converting it overflows.
    const Value refused[] = {Value(std::nan("")), Value(inf), Value(-inf), Value("nan"), Value("inf"), Value("1e999")};
    for (const char* field : {"Level", "Taken"}) {
        for (const Value& v : refused) {
            SCOPED_TRACE(std::string(field) + " = " + v.toText());
            // A new set for each value starts on the stored row with no edit carried over from the
            // pass before.
            auto rs = open(server, LockType::Optimistic, "READINGS");
            expectConversionError([&] { rs->setValue(field, v); });
            // The update follows the refused value on purpose: had the field kept it, this would
            // write it to the table.
            rs->update();
            EXPECT_EQ(rs->editMode(), EditMode::None);
        }
    }
    EXPECT_EQ(stored(), std::make_pair(Value(5.5), Value::date(36964.5)));
}

TEST_F(NumericWrite, BoundBufferWithNotANumberAddsNothing)
{
    double level = std::nan("");
    RecordBinding binding;
    // Ordinal 2 is Level, as ordinals count from 1 and the key comes first.
    binding.bind(2, level);
    auto rs = open(server, LockType::Optimistic, "READINGS");
    expectConversionError([&] { rs->addNew(binding); });
    // The set itself must not keep a half-added row, which the read of the table below could not
    // show.
    EXPECT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(stored().first, Value(5.5));
}

TEST_F(NumericWrite, NonFiniteStatementParametersAreRefused)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Each value goes in once as a plain number and once as a date, so both kinds of parameter are
    // tried, in an UPDATE and in an INSERT.
    for (double refused : {std::nan(""), inf, -inf}) {
        SCOPED_TRACE(refused);
        expectConversionError([&] { server->execute("UPDATE READINGS SET Level = ?", {Value(refused)}); });
        expectConversionError(
            [&] { server->execute("INSERT INTO READINGS (Taken) VALUES (?)", {Value::date(refused)}); });
        EXPECT_FALSE(server->errors().empty());
        EXPECT_EQ(stored(), std::make_pair(Value(5.5), Value::date(36964.5)));
    }
    // Finite numbers still bind as they are.
    EXPECT_EQ(server->execute("UPDATE READINGS SET Level = ?", {Value(6.25)}), 1);
    // The same UPDATE now succeeds, which shows that the refusals above came from the values and
    // not from the statement.
    EXPECT_EQ(stored().first, Value(6.25));
}

} // namespace
} // namespace platform::db::testing
