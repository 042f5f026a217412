// Two writers on one row: a set writes a row only while the table still
// holds what the set read, so nobody's change is silently overwritten.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/db/tests/ExpectDbError.h"
#include "platform/db/tests/ItemsTest.h"

namespace platform::db::testing {
namespace {

using Names = std::vector<std::string>;

class OptimisticLocking : public ItemsTest {
protected:
    // A field of one stored row, read afresh.
    Value stored(const char* field, int itemId)
    {
        auto rs = open(server, LockType::ReadOnly,
                       std::string("SELECT ") + field + " FROM ITEMS WHERE ItemID = " + std::to_string(itemId),
                       CommandType::Text);
        return rs->eof() ? Value() : rs->value(0);
    }

    // Moves `rs` to the row of `name`.
    static void moveTo(Recordset& rs, const std::string& name)
    {
        rs.moveFirst();
        ASSERT_TRUE(rs.find("Name = '" + name + "'")) << name;
    }

    // Expects an update conflict that names the table and the row's key.
    static void expectConflict(int itemId, auto&& write)
    {
        const std::string why = expectDbError(kErrUpdateConflict, write);
        EXPECT_NE(why.find("ITEMS"), std::string::npos) << why;
        EXPECT_NE(why.find("ItemID = " + std::to_string(itemId)), std::string::npos) << why;
    }
};

TEST_F(OptimisticLocking, AWriteThroughOfAStaleRowConflictsAndWritesNothing)
{
    auto mine = open(server, LockType::Optimistic);
    auto theirs = open(server, LockType::Optimistic);
    theirs->setValue("Qty", 4);
    theirs->update();

    mine->setValue("Qty", 6);
    mine->setValue("Flag", false);
    expectConflict(1, [&] { mine->update(); });
    EXPECT_FALSE(server->errors().empty());
    EXPECT_EQ(stored("Qty", 1), Value(4));
    EXPECT_EQ(stored("Flag", 1), Value(true));
    EXPECT_EQ(mine->editMode(), EditMode::InProgress); // the edit stays, to correct or cancel
    mine->cancelUpdate();
    EXPECT_EQ(mine->value("Qty"), Value(3));
}

TEST_F(OptimisticLocking, OnlyTheFieldsAWriteChangesAreChecked)
{
    auto mine = open(server, LockType::Optimistic);
    auto theirs = open(server, LockType::Optimistic);
    theirs->setValue("Flag", false);
    theirs->update();
    mine->setValue("Qty", 6);
    mine->update();
    EXPECT_EQ(stored("Qty", 1), Value(6));
    EXPECT_EQ(stored("Flag", 1), Value(false)); // theirs stays: mine wrote only Qty
}

TEST_F(OptimisticLocking, AChangeOfCaseAloneByAnotherWriterIsAConflict)
{
    auto mine = detached();
    mine->setValue("Name", "apricot");
    mine->update();
    server->execute("UPDATE ITEMS SET Name = 'Apple' WHERE ItemID = 1");
    mine->setActiveConnection(client);
    expectConflict(1, [&] { mine->updateBatch(); });
    EXPECT_EQ(stored("Name", 1), Value("Apple"));
}

TEST_F(OptimisticLocking, ADetachedBatchIsAllOrNothingAgainstAWriteMeanwhile)
{
    auto batch = detached();
    batch->setValue("Qty", 8); // apple: changed meanwhile below
    batch->update();
    moveTo(*batch, "pear");
    batch->setValue("Qty", 9);
    batch->update();
    moveTo(*batch, "fig");
    batch->deleteCurrent();
    batch->addNew();
    batch->setValue("Name", "kiwi");
    batch->update();

    auto live = open(server, LockType::Optimistic);
    live->setValue("Qty", 5);
    live->update();

    batch->setActiveConnection(client);
    expectConflict(1, [&] { batch->updateBatch(); });
    EXPECT_EQ(storedNames(), (Names{"apple", "pear", "fig"}));
    EXPECT_EQ(stored("Qty", 1), Value(5));
    EXPECT_EQ(stored("Qty", 2), Value(1));
    // Every row stays pending with its status and its values as read.
    batch->filterPending();
    std::vector<std::pair<std::string, RecordStatus>> pending;
    for (batch->moveFirst(); !batch->eof(); batch->moveNext())
        pending.emplace_back(batch->value("Name").toText(), batch->status());
    EXPECT_EQ(pending, (std::vector<std::pair<std::string, RecordStatus>>{{"apple", RecordStatus::Modified},
                                                                          {"pear", RecordStatus::Modified},
                                                                          {"fig", RecordStatus::Deleted},
                                                                          {"kiwi", RecordStatus::New}}));
    batch->moveFirst();
    EXPECT_EQ(batch->originalValue(batch->fieldIndex("Qty")), Value(3));
}

// The new row is written before the row that conflicts: after the rollback
// it has no key, and written later it takes the key the table hands out then.
TEST_F(OptimisticLocking, ANewRowWrittenBeforeAConflictGetsNoKey)
{
    auto batch = detached();
    batch->setSort("Name");
    batch->addNew();
    batch->setValue("Name", "kiwi");
    batch->update();
    moveTo(*batch, "pear");
    batch->setValue("Qty", 9);
    batch->update();
    server->execute("UPDATE ITEMS SET Qty = 4 WHERE ItemID = 2");

    batch->setActiveConnection(client);
    expectConflict(2, [&] { batch->updateBatch(Affect::Group); });
    EXPECT_EQ(storedNames(), (Names{"apple", "pear", "fig"}));
    moveTo(*batch, "kiwi");
    EXPECT_EQ(batch->status(), RecordStatus::New);
    EXPECT_TRUE(batch->value("ItemID").isMissing());

    moveTo(*batch, "pear");
    batch->cancelBatch(Affect::Current);
    batch->updateBatch(Affect::Group);
    moveTo(*batch, "kiwi");
    EXPECT_EQ(batch->value("ItemID"), Value(4));
    EXPECT_EQ(storedNames(), (Names{"apple", "pear", "fig", "kiwi"}));
}

TEST_F(OptimisticLocking, DeletingARowChangedMeanwhileConflicts)
{
    auto mine = open(server, LockType::Optimistic);
    auto batch = detached();
    moveTo(*batch, "pear");
    batch->deleteCurrent();
    server->execute("UPDATE ITEMS SET Stamp = 40000.5 WHERE ItemID IN (1, 2)");

    expectConflict(1, [&] { mine->deleteCurrent(); });
    EXPECT_EQ(mine->value("Name"), Value("apple")); // still there, in the set and the table
    batch->setActiveConnection(client);
    expectConflict(2, [&] { batch->updateBatch(); });
    EXPECT_EQ(storedNames(), (Names{"apple", "pear", "fig"}));
}

TEST_F(OptimisticLocking, WritingARowDeletedMeanwhileConflicts)
{
    auto mine = open(server, LockType::Optimistic);
    server->execute("DELETE FROM ITEMS WHERE ItemID = 1");
    mine->setValue("Qty", 6);
    const std::string why = expectDbError(kErrUpdateConflict, [&] { mine->update(); });
    EXPECT_NE(why.find("no longer exists"), std::string::npos) << why;
    mine->cancelUpdate();
    expectConflict(1, [&] { mine->deleteCurrent(); });
    EXPECT_EQ(storedNames(), (Names{"pear", "fig"}));
}

TEST_F(OptimisticLocking, NullOriginalsAreComparedAsNull)
{
    server->execute("UPDATE ITEMS SET Qty = NULL, Stamp = NULL WHERE ItemID IN (1, 2)");
    auto batch = detached();
    batch->setValue("Qty", 4); // apple: NULL as read, still NULL
    batch->update();
    batch->setActiveConnection(client);
    batch->updateBatch();
    EXPECT_EQ(stored("Qty", 1), Value(4));

    moveTo(*batch, "pear");
    batch->setValue("Qty", 5); // pear: NULL as read, set meanwhile
    batch->update();
    server->execute("UPDATE ITEMS SET Qty = 1 WHERE ItemID = 2");
    expectConflict(2, [&] { batch->updateBatch(); });
    EXPECT_EQ(stored("Qty", 2), Value(1));

    auto mine = open(server, LockType::Optimistic);
    moveTo(*mine, "pear");
    server->execute("UPDATE ITEMS SET Stamp = 36000 WHERE ItemID = 2");
    expectConflict(2, [&] { mine->deleteCurrent(); }); // Stamp was NULL when read
}

TEST_F(OptimisticLocking, TheSetAndItsClonesAreOneWriter)
{
    auto mine = open(server, LockType::Optimistic);
    auto copy = mine->clone();
    copy->setValue("Name", "apricot"); // an edit begun before the set's own write below
    mine->setValue("Qty", 4);
    mine->update();
    mine->setValue("Qty", 5); // a second write from the same set checks what it wrote
    mine->update();
    copy->update();
    EXPECT_EQ(stored("Qty", 1), Value(5)); // the clone wrote its field only
    EXPECT_EQ(stored("Name", 1), Value("apricot"));
    EXPECT_EQ(mine->value("Name"), Value("apricot"));
    copy->deleteCurrent();
    EXPECT_EQ(storedNames(), (Names{"pear", "fig"}));
}

TEST_F(OptimisticLocking, AWriteThroughOfAPendingRowChecksTheValuesAsRead)
{
    auto batch = open(client, LockType::BatchOptimistic);
    batch->setValue("Qty", 7); // pending, not yet in the table
    batch->update();
    auto live = batch->clone(LockType::Optimistic);
    live->setValue("Flag", false);
    live->update(); // the table still holds what the set read
    EXPECT_EQ(stored("Flag", 1), Value(false));
    EXPECT_EQ(stored("Qty", 1), Value(3));
    batch->updateBatch();
    EXPECT_EQ(stored("Qty", 1), Value(7));
}

// Values the set converts when it reads them (a flag stored as -1 or 2 reads
// as true, a whole-number date beyond a double's precision reads rounded) are
// checked against the table as they were stored: no false conflict, and a
// real change meanwhile is still one.
TEST_F(OptimisticLocking, ValuesConvertedWhenReadAreCheckedAsStored)
{
    server->execute("UPDATE ITEMS SET Flag = -1 WHERE ItemID = 1");
    server->execute("UPDATE ITEMS SET Flag = 2, Stamp = 9007199254740993 WHERE ItemID = 2");
    server->execute("UPDATE ITEMS SET Flag = 0.5 WHERE ItemID = 3");

    auto mine = open(server, LockType::Optimistic);
    mine->setValue("Flag", false);
    mine->update();
    EXPECT_EQ(stored("Flag", 1), Value(false));
    moveTo(*mine, "pear");
    mine->deleteCurrent();

    auto batch = detached();
    moveTo(*batch, "fig");
    batch->setValue("Flag", false);
    batch->update();
    batch->setActiveConnection(client);
    batch->updateBatch();
    EXPECT_EQ(stored("Flag", 3), Value(false));
    EXPECT_EQ(storedNames(), (Names{"apple", "fig"}));

    server->execute("UPDATE ITEMS SET Flag = -1 WHERE ItemID = 3");
    auto stale = open(server, LockType::Optimistic);
    moveTo(*stale, "fig");
    server->execute("UPDATE ITEMS SET Flag = 0 WHERE ItemID = 3");
    expectConflict(3, [&] { stale->deleteCurrent(); });
    server->execute("UPDATE ITEMS SET Flag = 'yes' WHERE ItemID = 3");
    expectConflict(3, [&] { stale->deleteCurrent(); });
}

// Bytes another program stored where texts belong read as texts: such a row
// can still be changed and deleted, and a change meanwhile still conflicts.
TEST_F(OptimisticLocking, BytesStoredForATextAreCheckedAsTheTextRead)
{
    server->execute("UPDATE ITEMS SET Name = X'6B697769', Stamp = X'31' WHERE ItemID = 3");
    auto mine = open(server, LockType::Optimistic);
    moveTo(*mine, "kiwi");
    mine->setValue("Name", "lime");
    mine->update();
    EXPECT_EQ(stored("Name", 3), Value("lime"));

    server->execute("UPDATE ITEMS SET Name = X'6B697769' WHERE ItemID = 3");
    mine->requery();
    moveTo(*mine, "kiwi");
    auto stale = mine->clone();
    moveTo(*stale, "kiwi");
    server->execute("UPDATE ITEMS SET Name = X'4B697769' WHERE ItemID = 3"); // "Kiwi"
    expectConflict(3, [&] { stale->deleteCurrent(); });
    mine->requery();
    moveTo(*mine, "kiwi");
    mine->deleteCurrent();
    EXPECT_EQ(storedNames(), (Names{"apple", "pear"}));
}

// Another process writes through a handle of its own (the shared handle is
// one per process): its change meanwhile conflicts like one made here.
TEST_F(OptimisticLocking, AWriteByAnotherProcessMeanwhileConflicts)
{
    auto mine = open(server, LockType::Optimistic);
    auto batch = detached();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(db, 5000);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, "UPDATE ITEMS SET Qty = 9 WHERE ItemID IN (1, 2)", nullptr, nullptr, nullptr);
        ::_exit(rc == SQLITE_OK && sqlite3_close(db) == SQLITE_OK ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    mine->setValue("Qty", 4);
    expectConflict(1, [&] { mine->update(); });
    moveTo(*batch, "pear");
    batch->setValue("Qty", 5);
    batch->update();
    batch->setActiveConnection(client);
    expectConflict(2, [&] { batch->updateBatch(); });
    EXPECT_EQ(stored("Qty", 1), Value(9));
    EXPECT_EQ(stored("Qty", 2), Value(9));
}

} // namespace
} // namespace platform::db::testing

namespace platform::db::testing {
namespace {

// A store that loaded a row earlier and reads it again only to write it
// checks the write against what it loaded, not against what it has just
// read: a change by another writer in between is a conflict naming the row,
// and nothing is written. A buffer that holds a stored text only cut (its
// binding is shorter) is still the row as loaded.
TEST_F(OptimisticLocking, ARowReadAgainToWriteIsCheckedAgainstTheValuesAsLoaded)
{
    struct Row {
        std::string name;
        std::int16_t qty = 0;
        RecordBinding binding()
        {
            RecordBinding b;
            b.bind(2, name, 3).bind(3, qty);
            return b;
        }
    };
    struct Case {
        const char* name;
        const char* between; // another writer's statement after the load, or nothing
        bool conflict;
    };
    const Case cases[] = {
        {"unchanged", nullptr, false},
        {"quantity changed", "UPDATE ITEMS SET Qty = 9 WHERE ItemID = 1", true},
        {"name changed beyond the cut", "UPDATE ITEMS SET Name = 'applet' WHERE ItemID = 1", false},
        {"name changed within the cut", "UPDATE ITEMS SET Name = 'Apple' WHERE ItemID = 1", true},
        {"another row changed", "UPDATE ITEMS SET Qty = 9 WHERE ItemID = 2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->execute("UPDATE ITEMS SET Name = 'apple', Qty = 3 WHERE ItemID = 1");
        Row loaded;
        RecordBinding loadedBinding = loaded.binding();
        open(server, LockType::ReadOnly)->bind(loadedBinding);
        if (c.between) server->execute(c.between);

        auto writer = open(server, LockType::Optimistic);
        Row row;
        RecordBinding binding = row.binding();
        writer->bind(binding);
        const Value qtyBefore = stored("Qty", 1);
        if (c.conflict) {
            expectConflict(1, [&] { writer->requireAsLoaded(loadedBinding); });
            EXPECT_EQ(stored("Qty", 1), qtyBefore);
            continue;
        }
        writer->requireAsLoaded(loadedBinding);
        row.qty = 5;
        writer->update(binding);
        EXPECT_EQ(stored("Qty", 1), Value(5));
    }
}

} // namespace
} // namespace platform::db::testing
