// A C++ row buffer bound to a set's columns by ordinal.
#include "platform/db/tests/RecordsetFixture.h"

namespace db::testing {
namespace {

struct ItemRow {
    std::int32_t id = 0;
    std::string name;
    std::int16_t qty = 0;
    double stamp = 0;
    bool flag = false;

    RecordBinding binding(std::size_t maxName = 10)
    {
        RecordBinding b;
        b.bind(1, id, RecordBinding::ReadOnly).bind(2, name, maxName).bind(3, qty).bind(4, stamp).bind(5, flag);
        return b;
    }
};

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
    rs->moveNext();  // EOF leaves the buffer as it was
    EXPECT_EQ(row.name, "fig");
}

TEST_F(ItemsTest, BoundTextIsCutToItsLengthWhenRead)
{
    server->execute("UPDATE ITEMS SET Name = 'äpfelchen' WHERE ItemID = 1");
    ItemRow row;
    RecordBinding binding = row.binding(4);
    auto rs = open(server, LockType::ReadOnly);
    rs->bind(binding);
    EXPECT_EQ(row.name, "äpfe");  // four characters, not four bytes
}

TEST_F(ItemsTest, AddNewAndUpdateFromTheBuffer)
{
    ItemRow row;
    RecordBinding binding = row.binding();
    auto rs = open(server, LockType::Optimistic);
    rs->bind(binding);
    row = ItemRow{99, "kiwi", 6, 37000.25, true};
    rs->addNew(binding);
    EXPECT_EQ(row.id, 4);  // the key comes from the database, never from the buffer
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

}  // namespace
}  // namespace db::testing
