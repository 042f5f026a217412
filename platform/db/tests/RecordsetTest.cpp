// Record sets over a small table: navigation, bookmarks, clones, sorting,
// filtering, finding, and the two ways rows are written (at once, or pending
// until a batch update).
#include "platform/db/tests/ItemsTest.h"

namespace platform::db::testing {
namespace {

using Names = std::vector<std::string>;

// Walks the columns in table order against a fixed list. For text the defined size is the declared
// length in characters, so Name has 10. The other sizes are the storage widths the set reports,
// such as 2 for a SmallInt.
TEST_F(ItemsTest, FieldsCarryTypesAndSizesOfTheirColumns)
{
    auto rs = open(server, LockType::ReadOnly);
    ASSERT_EQ(rs->fieldCount(), 5);
    struct Expected {
        const char* name;
        DataType type;
        long size;
        bool autoIncrement;
    } expected[] = {
        {"ItemID", DataType::Integer, 4, true}, {"Name", DataType::VarWChar, 10, false},
        {"Qty", DataType::SmallInt, 2, false},  {"Stamp", DataType::Date, 8, false},
        {"Flag", DataType::Boolean, 2, false},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(rs->fieldInfo(i).name, expected[i].name);
        EXPECT_EQ(rs->fieldInfo(i).type, expected[i].type);
        EXPECT_EQ(rs->fieldInfo(i).definedSize, expected[i].size);
        EXPECT_EQ(rs->fieldInfo(i).autoIncrement, expected[i].autoIncrement);
    }
    // Column names are looked up without regard to case: "stamp" finds Stamp and "FLAG" finds
    // Flag. A name that matches no column raises an error instead of giving back an index.
    EXPECT_EQ(rs->value("stamp").kind(), ValueKind::Date);
    EXPECT_EQ(rs->value("FLAG").kind(), ValueKind::Boolean);
    EXPECT_THROW(rs->fieldIndex("Missing"), DbError);
}

// Three rows give positions 1 to 3, with BOF and EOF as two further places where the cursor can
// stand without a row.
TEST_F(ItemsTest, NavigatesBetweenBofAndEof)
{
    auto rs = open(server, LockType::ReadOnly);
    EXPECT_FALSE(rs->bof());
    EXPECT_EQ(rs->absolutePosition(), 1);
    EXPECT_EQ(rs->recordCount(), 3);
    rs->moveLast();
    EXPECT_EQ(rs->value("Name").toText(), "fig");
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->absolutePosition(), kPosEOF);
    // Stepping onto EOF is allowed, but stepping on from there is an error, and so is reading a
    // value, since there is no current row. Going back from EOF lands on the last row.
    EXPECT_THROW(rs->moveNext(), DbError);
    EXPECT_THROW(rs->value(0), DbError);
    rs->movePrevious();
    EXPECT_EQ(rs->value("Name").toText(), "fig");
    // A relative move that overshoots stops at the end it ran past and does not throw. From row 3,
    // five back would be row -2, so the set stands at BOF.
    rs->move(-5);
    EXPECT_TRUE(rs->bof());
    // The offset counts from the first row, not from the current place, which is BOF here. Offset
    // 1 is therefore the second row, pear, and offset 7 would be row 8 of 3, hence EOF.
    rs->move(1, BookmarkStart::First);
    EXPECT_EQ(rs->value("Name").toText(), "pear");
    rs->move(7, BookmarkStart::First);
    EXPECT_TRUE(rs->eof());
    rs->setAbsolutePosition(3);
    EXPECT_EQ(rs->value("Name").toText(), "fig");
    // Unlike move, an absolute position is not clamped: 4 in a set of three rows is an error.
    EXPECT_THROW(rs->setAbsolutePosition(4), DbError);
}

// The keys start at 1, so the condition matches nothing. BOF and EOF are then both true, yet the
// columns are still described, so callers can read field information from a set without rows.
TEST_F(ItemsTest, EmptySetIsAtBofAndEof)
{
    auto rs = open(server, LockType::ReadOnly, "SELECT * FROM ITEMS WHERE ItemID = 0", CommandType::Text);
    EXPECT_TRUE(rs->bof());
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_EQ(rs->fieldCount(), 5);
}

// A bookmark names a row, not a position, so it stays usable when the order changes. Comparing two
// of them tells which row comes first in the order now in force.
TEST_F(ItemsTest, BookmarksCompareAndSurviveSort)
{
    auto rs = open(client, LockType::BatchOptimistic);
    const Bookmark apple = rs->bookmark();
    rs->moveLast();
    const Bookmark fig = rs->bookmark();
    EXPECT_EQ(rs->compareBookmarks(apple, fig), CompareResult::LessThan);

    rs->setSort("Name ASC");
    EXPECT_EQ(names(*rs), (Names{"apple", "fig", "pear"}));
    EXPECT_EQ(rs->compareBookmarks(apple, fig), CompareResult::LessThan);
    rs->setSort("Qty DESC");
    EXPECT_EQ(names(*rs), (Names{"apple", "fig", "pear"}));
    // By Stamp fig comes before apple, so the same two bookmarks that compared as LessThan now
    // compare as GreaterThan.
    rs->setSort("Stamp");
    EXPECT_EQ(names(*rs), (Names{"fig", "apple", "pear"}));
    EXPECT_EQ(rs->compareBookmarks(apple, fig), CompareResult::GreaterThan);
    EXPECT_EQ(rs->compareBookmarks(fig, fig), CompareResult::Equal);

    rs->setBookmark(apple);
    EXPECT_EQ(rs->value("Name").toText(), "apple");
    // The offset is applied in the sorted order: one row after fig is apple here, while in the
    // unsorted order nothing but EOF follows fig.
    rs->move(1, fig);
    EXPECT_EQ(rs->value("Name").toText(), "apple");
    // An empty sort brings back the order in which the rows were read.
    rs->setSort("");
    EXPECT_EQ(names(*rs), (Names{"apple", "pear", "fig"}));
    EXPECT_THROW(rs->setBookmark(Bookmark{99}), DbError);
    // A sort on an unknown column throws and leaves the former setting, here the empty one, in
    // place.
    EXPECT_THROW(rs->setSort("Nope DESC"), DbError);
    EXPECT_EQ(rs->sort(), "");
}

TEST_F(ItemsTest, CloneMovesIndependentlyOverTheSameRows)
{
    auto rs = open(client, LockType::BatchOptimistic);
    auto copy = rs->clone(LockType::ReadOnly);
    rs->moveLast();
    EXPECT_EQ(copy->value("Name").toText(), "apple");
    copy->moveNext();
    EXPECT_EQ(rs->value("Name").toText(), "fig");
    EXPECT_EQ(copy->value("Name").toText(), "pear");

    // The rows are shared: a change through one shows in the other, and bookmarks carry over.
    rs->setValue("Qty", 9);
    rs->update();
    // The bookmark was taken from the original set, and the clone accepts it because both refer to
    // the same rows. It moves the clone from pear to fig.
    copy->setBookmark(rs->bookmark());
    EXPECT_EQ(copy->value("Qty").toInt32(), 9);
    EXPECT_THROW(copy->setValue("Qty", 1), DbError); // the clone was narrowed to read-only

    rs->addNew();
    rs->setValue("Name", "kiwi");
    rs->update();
    EXPECT_EQ(copy->recordCount(), 4);
    EXPECT_EQ(copy->value("Name").toText(), "fig"); // still where it stood
}

// A new row is not slotted into the sort order when it is updated. It stays at position 4 of 4
// until a sort is set again, even if it is the same sort; then banana moves between fig and apple.
TEST_F(ItemsTest, AddNewAppendsAtTheEndEvenWhenSorted)
{
    auto rs = open(client, LockType::BatchOptimistic);
    rs->setSort("Name DESC");
    rs->addNew();
    rs->setValue("Name", "banana");
    rs->update();
    EXPECT_EQ(rs->absolutePosition(), 4);
    EXPECT_EQ(rs->status(), RecordStatus::New);
    EXPECT_EQ(names(*rs), (Names{"pear", "fig", "apple", "banana"}));
    rs->setSort("Name DESC");
    EXPECT_EQ(names(*rs), (Names{"pear", "fig", "banana", "apple"}));
}

// A table opened for adding has the table's fields and none of its rows;
// the rows it adds are its rows, at the end in the order added, written
// through at once by an attached optimistic set and kept pending by a
// detached client-side one until written back.
TEST_F(ItemsTest, ATableOpenedForAddingHoldsOnlyTheRowsItAdds)
{
    // The rounds share one database, so the second starts with the five rows the first left
    // behind. That is why the added names differ and why the list of stored names is carried from
    // round to round.
    struct Way {
        const char* name;
        bool batch;
        Names added;
    } ways[] = {{"WrittenThrough", false, {"kiwi", "lime"}}, {"Batch", true, {"plum", "sloe"}}};
    auto byName = open(server, LockType::ReadOnly);
    Names stored = {"apple", "pear", "fig"};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        auto rs = Recordset::create();
        rs->openForAdding("ITEMS", way.batch ? client : server,
                          way.batch ? LockType::BatchOptimistic : LockType::Optimistic);
        // Detaching is limited to the client-side batch set; a server-side set refuses to give up
        // its connection.
        if (way.batch) rs->setActiveConnection(nullptr);
        ASSERT_EQ(rs->fieldCount(), byName->fieldCount());
        for (int i = 0; i < rs->fieldCount(); ++i) {
            EXPECT_EQ(rs->fieldInfo(i).name, byName->fieldInfo(i).name);
            EXPECT_EQ(rs->fieldInfo(i).type, byName->fieldInfo(i).type);
            EXPECT_EQ(rs->fieldInfo(i).definedSize, byName->fieldInfo(i).definedSize);
            EXPECT_EQ(rs->fieldInfo(i).autoIncrement, byName->fieldInfo(i).autoIncrement);
            EXPECT_EQ(rs->fieldInfo(i).updatable, byName->fieldInfo(i).updatable);
        }
        EXPECT_TRUE(rs->bof() && rs->eof());
        EXPECT_EQ(rs->recordCount(), 0);

        ItemRow row;
        RecordBinding binding = row.binding();
        rs->bind(binding);
        for (const std::string& name : way.added) {
            row.name = name;
            row.qty = 2;
            rs->addNew(binding);
        }
        EXPECT_EQ(names(*rs), way.added);
        rs->moveFirst();
        const Bookmark first = rs->bookmark();
        auto copy = rs->clone();
        EXPECT_EQ(copy->recordCount(), 2);
        copy->moveLast();
        EXPECT_EQ(rs->compareBookmarks(first, copy->bookmark()), CompareResult::LessThan);
        Names withAdded = stored;
        withAdded.insert(withAdded.end(), way.added.begin(), way.added.end());
        // Before the write-back, the batch round must still show the old names in the database,
        // while the other round already shows its two additions.
        EXPECT_EQ(storedNames(), way.batch ? stored : withAdded);
        if (way.batch) {
            rs->filterPending();
            EXPECT_EQ(rs->recordCount(), 2);
            rs->clearFilter();
            // The pending rows need a connection to be written to, so the set is attached again
            // before the batch update.
            rs->setActiveConnection(client);
            rs->updateBatch();
        }
        stored = withAdded;
        EXPECT_EQ(storedNames(), stored);
        rs->moveLast();
        EXPECT_EQ(rs->status(), RecordStatus::Unmodified);
        // No row is deleted in this test, so the last key equals the number of stored rows: 3 + 2
        // = 5 after the first round and 5 + 2 = 7 after the second.
        EXPECT_EQ(rs->value("ItemID").toInt64(), static_cast<std::int64_t>(stored.size())); // the key given to it
        rs->unbind();
        rs->requery();
        EXPECT_EQ(rs->recordCount(), 0); // reads no rows again either
    }
}

TEST_F(ItemsTest, FilterByValueShowsMatchingRowsOnly)
{
    auto rs = open(client, LockType::BatchOptimistic);
    // A Boolean column can be compared with a number: 1 matches the rows whose flag is true.
    rs->setFilter("Flag = 1");
    EXPECT_EQ(names(*rs), (Names{"apple", "fig"}));
    rs->setFilter("Name = 'PEAR'"); // names compare without regard to case
    EXPECT_EQ(names(*rs), (Names{"pear"}));
    // Both conditions must hold. Pear drops out with a Qty of 1, while apple, stamped at noon on
    // that day, lies before 6 PM and stays.
    rs->setFilter("Qty >= 2 AND Stamp < #3/14/2001 6:00:00 PM#");
    EXPECT_EQ(names(*rs), (Names{"apple", "fig"}));
    rs->clearFilter();
    EXPECT_EQ(rs->recordCount(), 3);
    // A filter that cannot be applied throws and leaves the view as it was, with all three rows
    // showing.
    EXPECT_THROW(rs->setFilter("Nope = 1"), DbError);
    EXPECT_EQ(rs->recordCount(), 3);
}

TEST_F(ItemsTest, FilterToPendingShowsNewModifiedAndDeletedRows)
{
    auto rs = detached();
    rs->moveFirst();
    rs->setValue("Qty", 7);
    rs->update();
    rs->moveNext();
    rs->deleteCurrent();
    rs->addNew();
    rs->setValue("Name", "kiwi");
    rs->update();
    EXPECT_EQ(rs->recordCount(), 3); // the deleted row is gone from the plain view

    // This filter also brings deleted rows back into view, so that they can be visited and their
    // values and status read. Clearing it hides them again.
    rs->filterPending();
    std::vector<std::pair<std::string, RecordStatus>> seen;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) seen.emplace_back(rs->value("Name").toText(), rs->status());
    EXPECT_EQ(seen,
              (std::vector<std::pair<std::string, RecordStatus>>{
                  {"apple", RecordStatus::Modified}, {"pear", RecordStatus::Deleted}, {"kiwi", RecordStatus::New}}));
    rs->clearFilter();
    EXPECT_EQ(names(*rs), (Names{"apple", "fig", "kiwi"}));
}

TEST_F(ItemsTest, PendingRowsSurviveDisconnectAndAreWrittenBack)
{
    auto rs = detached();
    client->close(); // the set lives on without its connection
    // The filter serves to reach pear. The edit renames the row so that it no longer matches, and
    // the filter is cleared before moveLast so that the last row is fig again.
    rs->setFilter("Name = 'pear'");
    rs->setValue("Name", "plum");
    rs->update();
    rs->clearFilter();
    rs->moveLast();
    rs->deleteCurrent();
    rs->addNew();
    rs->setValue("Name", "kiwi");
    rs->setValue("Qty", 4);
    rs->update();
    EXPECT_THROW(rs->updateBatch(), DbError); // nowhere to write yet
    EXPECT_EQ(storedNames(), (Names{"apple", "pear", "fig"}));

    // A second connection to the same database takes the place of the closed one. The set is not
    // tied to the connection that filled it.
    auto again = Connection::create();
    again->setCursorLocation(CursorLocation::Client);
    again->open(path);
    rs->setActiveConnection(again);
    rs->updateBatch();
    rs->setActiveConnection(nullptr);
    EXPECT_EQ(storedNames(), (Names{"apple", "plum", "kiwi"}));
    rs->moveLast();
    EXPECT_EQ(rs->status(), RecordStatus::Unmodified);
    // The new row gets 4, the next key after the original three, although fig is deleted in the
    // same batch. Writing back also clears the pending state, so the pending filter finds nothing
    // afterwards.
    EXPECT_EQ(rs->value("ItemID").toInt32(), 4); // the key the database gave the new row
    rs->filterPending();
    EXPECT_EQ(rs->recordCount(), 0);
}

TEST_F(ItemsTest, BatchUpdateOfTheCurrentRowLeavesOtherRowsPending)
{
    auto rs = open(client, LockType::BatchOptimistic);
    rs->setValue("Qty", 5);
    rs->update();
    rs->moveNext();
    rs->deleteCurrent();
    rs->filterPending();
    // Walk the pending rows writing each back, the way staged rows are saved.
    rs->moveFirst();
    // Writes apple alone. Apple is then no longer pending, yet the cursor keeps its place, so the
    // next step reaches pear without skipping it.
    rs->updateBatch(Affect::Current);
    rs->moveNext();
    EXPECT_EQ(rs->value("Name").toText(), "pear");
    EXPECT_EQ(rs->status(), RecordStatus::Deleted);
    // Pear is deleted in the set but still stored, because its own update has not run yet.
    EXPECT_EQ(storedNames(), (Names{"apple", "pear", "fig"}));
    rs->updateBatch(Affect::Current);
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(storedNames(), (Names{"apple", "fig"}));
}

// The batch holds a valid change to apple and a new row whose name clashes with fig. The clash
// fails the batch as a whole, so apple stays Modified and can be retried or cancelled.
TEST_F(ItemsTest, FailedBatchUpdateWritesNothingAndKeepsRowsPending)
{
    auto rs = detached();
    rs->setValue("Qty", 8);
    rs->update();
    rs->addNew();
    rs->setValue("Name", "FIG"); // the names are unique without regard to case
    rs->update();
    rs->setActiveConnection(client);
    EXPECT_THROW(rs->updateBatch(), DbError);
    EXPECT_FALSE(client->errors().empty());
    EXPECT_EQ(storedNames(), (Names{"apple", "pear", "fig"}));
    rs->moveFirst();
    EXPECT_EQ(rs->status(), RecordStatus::Modified);
    // While a change is pending, the original value stays readable next to the new one: 3 against
    // 8. Cancelling the batch restores the 3 and drops the added row.
    EXPECT_EQ(rs->originalValue(rs->fieldIndex("Qty")).toInt32(), 3);
    rs->cancelBatch();
    EXPECT_EQ(rs->value("Qty").toInt32(), 3);
    EXPECT_EQ(rs->recordCount(), 3);
}

TEST_F(ItemsTest, ServerSideSetWritesThroughAtOnce)
{
    auto rs = Recordset::create();
    rs->open("SELECT * FROM ITEMS WHERE Qty >= ?", server, CursorType::Static, LockType::Optimistic, CommandType::Text,
             {Value(2)});
    // Apple and fig meet the condition; pear, with a Qty of 1, is not in the set, which is why
    // moveNext goes straight to fig.
    EXPECT_EQ(rs->recordCount(), 2);
    rs->setValue("Name", "apricot");
    EXPECT_EQ(storedNames(), (Names{"apple", "pear", "fig"})); // not before Update
    rs->update();
    EXPECT_EQ(storedNames(), (Names{"apricot", "pear", "fig"}));
    rs->moveNext();
    rs->deleteCurrent();
    EXPECT_EQ(storedNames(), (Names{"apricot", "pear"}));
    rs->addNew();
    rs->setValue("Name", "lime");
    rs->moveFirst(); // moving away ends the edit, as Update would
    EXPECT_EQ(storedNames(), (Names{"apricot", "pear", "lime"}));
    rs->moveLast();
    EXPECT_EQ(rs->value("ItemID").toInt32(), 4);
    rs->addNew();
    rs->setValue("Name", "never");
    // Cancelling throws away the row being added, so the set is back to apricot and lime and
    // nothing reaches the database.
    rs->cancelUpdate();
    EXPECT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(storedNames(), (Names{"apricot", "pear", "lime"}));
}

// Values are checked when they are set, before any update. The refused ones are a text of 11
// characters for a length of 10, a number above the SmallInt limit of 32767, a text that is no
// number, and a key that the database assigns itself.
TEST_F(ItemsTest, WritesAreCheckedAgainstTheField)
{
    auto rs = open(server, LockType::Optimistic);
    struct Case {
        const char* field;
        Value value;
    } refused[] = {
        {"Name", Value("elevenchars")},
        {"Qty", Value(40000)},
        {"Qty", Value("many")},
        {"ItemID", Value(7)},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.field);
        EXPECT_THROW(rs->setValue(c.field, c.value), DbError);
    }
    // Exactly ten characters still fit. The text "12" is converted to the column's type, so it
    // reads back as a number. The earlier refusals do not stop this edit.
    rs->setValue("Name", "tenletters");
    rs->setValue("Qty", Value("12"));
    rs->update();
    EXPECT_EQ(rs->value("Qty"), Value(12));
    EXPECT_EQ(rs->value("Name").toText(), "tenletters");
}

TEST_F(ItemsTest, ReadOnlyAndJoinedSetsRefuseChanges)
{
    auto readOnly = open(server, LockType::ReadOnly);
    EXPECT_THROW(readOnly->setValue("Qty", 1), DbError);
    EXPECT_THROW(readOnly->addNew(), DbError);
    EXPECT_THROW(readOnly->deleteCurrent(), DbError);
    // A grouped row stands for several stored rows, so there is no single row to write to, and
    // asking for an optimistic lock does not change that. The two groups are the true flags
    // (apple, fig) and the false one (pear).
    auto counted =
        open(server, LockType::Optimistic, "SELECT Flag, COUNT(*) AS N FROM ITEMS GROUP BY Flag", CommandType::Text);
    EXPECT_EQ(counted->recordCount(), 2);
    EXPECT_THROW(counted->setValue("Flag", 1), DbError);
    EXPECT_EQ(counted->fieldInfo(1).type, DataType::BigInt);
}

TEST_F(ItemsTest, FindSearchesForwardFromTheCurrentRow)
{
    auto rs = open(client, LockType::ReadOnly);
    rs->setSort("Stamp ASC"); // fig, apple, pear
    // The search begins with the current row, fig, whose stamp is too early. Apple is stamped at
    // 12:00:00, one second past the limit, and is the first match.
    EXPECT_TRUE(rs->find("Stamp > #03/14/2001 11:59:59 AM#"));
    EXPECT_EQ(rs->value("Name").toText(), "apple");
    // Skipping one row passes over apple, which would match again with its Qty of 3, and so finds
    // pear. Without the skip, a repeated search would stay where it is.
    EXPECT_TRUE(rs->find("Qty >= 1", 1));
    EXPECT_EQ(rs->value("Name").toText(), "pear");
    // The search does not wrap around: fig lies before pear in this order, so the cursor runs to
    // EOF.
    EXPECT_FALSE(rs->find("Name = 'fig'"));
    EXPECT_TRUE(rs->eof());
    rs->moveFirst();
    const Bookmark fig = rs->bookmark();
    // With a start bookmark the search begins at that row, and with a skip of 0 the row itself may
    // match.
    EXPECT_TRUE(rs->find(Criterion{"Name", CompareOp::Equal, Value("FIG")}, 0, SearchDirection::Forward, fig));
    EXPECT_EQ(rs->bookmark(), fig);
    rs->moveLast();
    // Pear, the last row, has a false flag, so the backward search steps to apple.
    EXPECT_TRUE(rs->find("Flag = 1", 0, SearchDirection::Backward));
    EXPECT_EQ(rs->value("Name").toText(), "apple");
    // The same moment as in the first search, written day first. The date order has to be given,
    // since 14 cannot be a month.
    EXPECT_TRUE(rs->find("Stamp > #14/03/2001 11:59:59#", 0, SearchDirection::Forward, fig, DateOrder::DayMonthYear));
    EXPECT_EQ(rs->value("Name").toText(), "apple");
}

TEST_F(ItemsTest, DeletingWhileWalkingVisitsEveryRowOnce)
{
    auto rs = open(server, LockType::Optimistic);
    Names visited;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        visited.push_back(rs->value("Name").toText());
        // Deleting keeps the cursor's place, so the loop's moveNext goes to the following row and
        // skips none. Apple and fig are deleted, and pear stays with a Qty of 1.
        if (rs->value("Qty").toInt32() >= 2) rs->deleteCurrent();
    }
    EXPECT_EQ(visited, (Names{"apple", "pear", "fig"}));
    EXPECT_EQ(storedNames(), (Names{"pear"}));
}

TEST_F(ItemsTest, DeleteByIndexFromABookmarkedFirstRow)
{
    // Rows are deleted by their index counted from the first row, highest index first.
    auto rs = open(client, LockType::BatchOptimistic);
    rs->moveFirst();
    const Bookmark first = rs->bookmark();
    // Index 3 is one past the last of three rows, so the move ends at EOF, where there is no
    // current row to delete.
    rs->move(3, first);
    EXPECT_TRUE(rs->eof());
    EXPECT_THROW(rs->deleteCurrent(), DbError);
    // Going from high to low keeps the remaining indexes valid and deletes the bookmarked row
    // last, so it can still serve as the starting point. Index 2 is fig and index 0 is apple.
    for (long index : {2L, 0L}) {
        rs->move(index, first);
        rs->deleteCurrent();
    }
    EXPECT_EQ(names(*rs), (Names{"pear"}));
}

TEST_F(ItemsTest, StatementWithoutRowsRunsAndLeavesTheSetClosed)
{
    auto rs = Recordset::create();
    // The statement is carried out by open itself, with its parameter bound. As it yields no rows,
    // there is nothing to navigate and the set does not count as open.
    rs->open("DELETE FROM ITEMS WHERE Name = ?", server, CursorType::Static, LockType::Optimistic, CommandType::Text,
             {Value("pear")});
    EXPECT_FALSE(rs->isOpen());
    EXPECT_EQ(storedNames(), (Names{"apple", "fig"}));
}

TEST_F(ItemsTest, TextIsBoundNeverSpliced)
{
    // The quote in the name would end a literal if the text were pasted into the statement. As a
    // parameter it is plain data.
    server->execute("INSERT INTO ITEMS (Name) VALUES (?)", {Value("O'Hara")});
    auto rs = Recordset::create();
    rs->open("SELECT * FROM ITEMS WHERE Name = ?", server, CursorType::Static, LockType::ReadOnly, CommandType::Text,
             {Value("o'hara")});
    EXPECT_EQ(rs->recordCount(), 1);
    // A second statement in the same call is refused before the first takes effect: all four rows
    // are still there.
    EXPECT_THROW(server->execute("DELETE FROM ITEMS; DELETE FROM ITEMS"), DbError);
    EXPECT_EQ(storedNames().size(), 4u);
    EXPECT_THROW(open(server, LockType::ReadOnly, "ITEMS; DROP TABLE ITEMS"), DbError);
}

TEST_F(ItemsTest, RequeryReadsAgainAndNeedsAConnection)
{
    auto rs = open(client, LockType::BatchOptimistic);
    server->execute("INSERT INTO ITEMS (Name) VALUES ('kiwi')");
    // The set keeps the rows it read, so a row inserted through another connection shows up after
    // requery, not before.
    EXPECT_EQ(rs->recordCount(), 3);
    rs->requery();
    EXPECT_EQ(rs->recordCount(), 4);
    rs->setActiveConnection(nullptr);
    // Without a connection a requery fails, but the rows already held are kept.
    EXPECT_THROW(rs->requery(), DbError);
    EXPECT_EQ(rs->recordCount(), 4);
    EXPECT_THROW(open(server, LockType::ReadOnly)->setActiveConnection(nullptr), DbError);
}

} // namespace
} // namespace platform::db::testing
