// A C++ row buffer bound to a set's columns by ordinal.
#include "platform/db/tests/ExpectDbError.h"
#include "platform/db/tests/ItemsTest.h"

namespace platform::db::testing {
namespace {

TEST_F(ItemsTest, BoundBufferFollowsTheCursor)
{
    ItemRow row;
    RecordBinding binding = row.binding();
    auto rs = open(server, LockType::ReadOnly);
    rs->bind(binding);
    EXPECT_EQ(row.name, "apple");
    EXPECT_EQ(row.id, 1);
    EXPECT_DOUBLE_EQ(row.stamp, 36964.5);
    EXPECT_TRUE(row.flag);
    rs->moveNext();
    EXPECT_EQ(row.name, "pear");
    EXPECT_EQ(row.qty, 1);
    EXPECT_FALSE(row.flag);
    rs->moveNext();
    rs->moveNext(); // EOF leaves the buffer as it was
    EXPECT_EQ(row.name, "fig");
}

TEST_F(ItemsTest, BoundTextIsCutToItsLengthWhenRead)
{
    server->execute("UPDATE ITEMS SET Name = 'äpfelchen' WHERE ItemID = 1");
    ItemRow row;
    RecordBinding binding = row.binding(4);
    auto rs = open(server, LockType::ReadOnly);
    rs->bind(binding);
    EXPECT_EQ(row.name, "äpfe"); // four characters, not four bytes
}

// The buffer holds a cut text or a rounded number where the stored value does
// not fit it; updating from the buffer keeps such a field as stored unless the
// buffer changed it.
TEST_F(ItemsTest, UpdatingFromTheBufferKeepsValuesItCouldNotHoldWhole)
{
    server->execute("UPDATE ITEMS SET Name = 'äpfelchen', Qty = 2.75 WHERE ItemID = 1");
    ItemRow row;
    RecordBinding binding = row.binding(4);
    auto rs = open(server, LockType::Optimistic);
    rs->bind(binding);
    ASSERT_EQ(row.name, "äpfe");
    ASSERT_EQ(row.qty, 3);
    row.stamp = 37000.5;
    rs->update(binding);
    auto check =
        open(server, LockType::ReadOnly, "SELECT Name, Qty, Stamp FROM ITEMS WHERE ItemID = 1", CommandType::Text);
    EXPECT_EQ(check->value(0), Value("äpfelchen"));
    EXPECT_EQ(check->value(1), Value(2.75));
    EXPECT_EQ(check->value(2).toDouble(), 37000.5);

    row.name = "äpfl"; // changed in the buffer: written as it stands
    row.qty = 4;
    rs->update(binding);
    check->requery();
    EXPECT_EQ(check->value(0), Value("äpfl"));
    EXPECT_EQ(check->value(1), Value(4));
}

TEST_F(ItemsTest, AddNewAndUpdateFromTheBuffer)
{
    ItemRow row;
    RecordBinding binding = row.binding();
    auto rs = open(server, LockType::Optimistic);
    rs->bind(binding);
    row = ItemRow{99, "kiwi", 6, 37000.25, true};
    rs->addNew(binding);
    EXPECT_EQ(row.id, 4); // the key comes from the database, never from the buffer
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"apple", "pear", "fig", "kiwi"}));

    rs->moveFirst();
    row.qty = 11;
    rs->update(binding);
    auto check = open(server, LockType::ReadOnly, "SELECT Qty FROM ITEMS WHERE ItemID = 1", CommandType::Text);
    EXPECT_EQ(check->value(0).toInt32(), 11);

    row.name = "much too long";
    EXPECT_THROW(rs->addNew(binding), DbError);
    EXPECT_EQ(rs->recordCount(), 4);
    EXPECT_EQ(storedNames().size(), 4u);
}

TEST_F(ItemsTest, BindingBeyondTheColumnsIsRefused)
{
    std::int32_t extra = 0;
    RecordBinding binding;
    binding.bind(6, extra);
    auto rs = open(server, LockType::ReadOnly);
    EXPECT_THROW(rs->bind(binding), DbError);
    EXPECT_THROW(binding.bind(0, extra), DbError);
}

// Stored whole numbers against the integer types they are bound to.
class BoundRange : public ItemsTest {
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        server->execute("CREATE TABLE COUNTS (CountID INTEGER PRIMARY KEY AUTOINCREMENT, Label VARCHAR(10), N BIGINT)");
    }

    // A set on one new row holding `n`, read back by a fresh set.
    std::shared_ptr<Recordset> rowHolding(const Value& n)
    {
        server->execute("DELETE FROM COUNTS");
        server->execute("INSERT INTO COUNTS (Label, N) VALUES ('row', ?)", {n});
        return open(server, LockType::ReadOnly, "COUNTS");
    }
};

TEST_F(BoundRange, AStoredValueThatDoesNotFitItsBindingIsAnErrorNeverAWrappedNumber)
{
    enum class Type { Int16, Int32, UInt32 };
    struct Case {
        Value stored;
        Type type;
        bool fits;
        std::int64_t expected;
    } cases[] = {
        {Value(32767), Type::Int16, true, 32767},
        {Value(-32768), Type::Int16, true, -32768},
        {Value(40000), Type::Int16, false, 0},
        {Value(-32769), Type::Int16, false, 0},
        {Value(std::int64_t{2147483647}), Type::Int32, true, 2147483647},
        {Value(std::int64_t{2147483648}), Type::Int32, false, 0},
        {Value(std::int64_t{-2147483649}), Type::Int32, false, 0},
        {Value(std::int64_t{4294967295}), Type::UInt32, true, 4294967295},
        {Value(std::int64_t{4294967296}), Type::UInt32, false, 0},
        {Value(-1), Type::UInt32, false, 0},
        {Value(2.5), Type::Int16, true, 3}, // rounding stays as it was
        {Value(40000.0), Type::Int16, false, 0},
        {Value("many"), Type::Int32, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toText() + " as type " + std::to_string(static_cast<int>(c.type)));
        auto rs = rowHolding(c.stored);
        std::string label = "before";
        std::int16_t small = 7;
        std::int32_t whole = 7;
        std::uint32_t unit = 7;
        RecordBinding binding;
        binding.bind(2, label, 10);
        if (c.type == Type::Int16) binding.bind(3, small);
        if (c.type == Type::Int32) binding.bind(3, whole);
        if (c.type == Type::UInt32) binding.bind(3, unit);
        if (c.fits) {
            rs->bind(binding);
            EXPECT_EQ(c.type == Type::Int16 ? small : c.type == Type::Int32 ? whole : std::int64_t{unit}, c.expected);
            EXPECT_EQ(label, "row");
        } else {
            const std::string why = expectDbError(kErrDataConversion, [&] { rs->bind(binding); });
            EXPECT_NE(why.find("'N'"), std::string::npos) << why;
            EXPECT_NE(why.find("column 3"), std::string::npos) << why;
            // Nothing of the row was written into the buffer.
            EXPECT_EQ(label, "before");
            EXPECT_EQ(small + whole + std::int64_t{unit}, 21);
        }
    }
}

TEST_F(BoundRange, MovingOntoARowThatDoesNotFitRaisesAndKeepsTheBufferWhole)
{
    server->executeScript("INSERT INTO COUNTS (Label, N) VALUES ('one', 1);"
                          "INSERT INTO COUNTS (Label, N) VALUES ('wide', 40000);"
                          "INSERT INTO COUNTS (Label, N) VALUES ('two', 2);");
    std::string label;
    std::int16_t unit = 0;
    RecordBinding binding;
    binding.bind(2, label, 10).bind(3, unit);
    auto rs = open(server, LockType::ReadOnly, "COUNTS");
    rs->bind(binding);
    EXPECT_EQ(unit, 1);
    expectDbError(kErrDataConversion, [&] { rs->moveNext(); });
    EXPECT_FALSE(server->errors().empty());
    EXPECT_EQ(label, "one"); // the row it held, whole
    EXPECT_EQ(unit, 1);
    EXPECT_EQ(rs->value("N").toInt64(), 40000); // the set stands on the row that did not fit
    rs->moveNext();
    EXPECT_EQ(label, "two");
    EXPECT_EQ(unit, 2);
    expectDbError(kErrDataConversion, [&] { rs->setFilter("N > 2"); });
}

} // namespace
} // namespace platform::db::testing
