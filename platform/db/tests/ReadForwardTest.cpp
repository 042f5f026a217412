// A statement's rows read once, front to back, into a bound buffer: each row
// as a record set's cursor fills the same buffer, without keeping the rows.
// Each check runs both ways of reading: the statement whole, and its column
// list and the rest apart (the engine handing each row's cells over in one
// piece).
#include "platform/db/ReadForward.h"
#include "platform/db/tests/ExpectDbError.h"
#include "platform/db/tests/ItemsTest.h"
#include "testing/OtherDatabaseProgram.h"

#include <filesystem>
#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace platform::db::testing {
namespace {

using beacon::testing::OtherDatabaseProgram;

using Reader = std::function<void(Connection&, const std::string&, std::span<const Value>, const RecordBinding&,
                                  const std::function<bool()>&)>;

// "SELECT <columns> FROM ..." read with its columns apart; "*" stands for ITEMS' columns.
void readByColumns(Connection& connection, const std::string& sql, std::span<const Value> parameters,
                   const RecordBinding& binding, const std::function<bool()>& row)
{
    const std::size_t from = sql.find(" FROM ");
    ASSERT_EQ(sql.rfind("SELECT ", 0), 0u);
    ASSERT_NE(from, std::string::npos);
    std::string columns = sql.substr(7, from - 7);
    if (columns == "*") columns = "ItemID, Name, Qty, Stamp, Flag";
    readForwardColumns(connection, columns, sql.substr(from + 1), parameters, binding, row);
}

const struct NamedReader {
    const char* name;
    Reader read;
} kReaders[] = {
    {"whole statement", [](Connection& c, const std::string& sql, std::span<const Value> parameters,
                           const RecordBinding& binding, const std::function<bool()>& row) {
         readForward(c, sql, parameters, binding, row);
     }},
    {"columns apart", readByColumns},
};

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

    std::vector<ItemRow> read(const std::string& sql, std::span<const Value> parameters, std::size_t maxName,
                              const Reader& reader = kReaders[0].read)
    {
        ItemRow row;
        RecordBinding binding = row.binding(maxName);
        std::vector<ItemRow> rows;
        reader(*server, sql, parameters, binding, [&] {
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
        // Texts of every length, a NUL inside one, blobs read as texts.
        {"SELECT ItemID, Name || char(0) || 'x', Qty, Stamp, Flag FROM ITEMS ORDER BY ItemID", {}, 20},
        {"SELECT ItemID, CAST(Name AS BLOB), Qty, Stamp, Flag FROM ITEMS ORDER BY ItemID", {}, 10},
        {"SELECT ItemID, substr(Name, 1, 0), CAST(Qty AS BLOB), Stamp, Flag FROM ITEMS", {}, 10},
        {"SELECT ItemID, printf('%.300c', 'w'), Qty, Stamp, Flag FROM ITEMS", {}, 300},
        // No row at all.
        {"SELECT * FROM ITEMS WHERE ItemID < 0", {}, 10},
    };
    for (const NamedReader& reader : kReaders)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(reader.name) + ": " + c.sql + " / " + std::to_string(c.maxName));
            const std::vector<ItemRow> expected = walked(c.sql, c.parameters, c.maxName);
            EXPECT_EQ(read(c.sql, c.parameters, c.maxName, reader.read), expected);
        }
    for (const NamedReader& reader : kReaders)
        EXPECT_EQ(read("SELECT * FROM ITEMS ORDER BY ItemID", {}, 4, reader.read).at(3).name, "äpfe") << reader.name;
}

// A buffer of numbers alone, bound to the columns a case names: rows of
// plain numbers go straight from the engine's cells into it, any other row
// through a record set's conversions; either way the buffer, and the error
// where a row does not fit, must be what a record set's cursor gives.
struct Numbers {
    std::int32_t whole = 0;
    std::int16_t small = 0;
    std::uint32_t unsignedWhole = 0;
    double real = 0;
    bool operator==(const Numbers&) const = default;
};

TEST_F(ReadForward, RowsOfNumbersFillTheBufferAsARecordSetsCursorDoes)
{
    // Beside the fixture's rows: a text in a SMALLINT column, a negative and a number past 16 bits.
    server->executeScript("INSERT INTO ITEMS (Name, Qty, Stamp, Flag) VALUES ('neg', -5, 36967, 0);"
                          "INSERT INTO ITEMS (Name, Qty, Stamp, Flag) VALUES ('big', 40000, 36968.5, 2);"
                          "INSERT INTO ITEMS (Name, Qty, Stamp, Flag) VALUES ('txt', 'abc', 'when', 1);");
    const struct Case {
        const char* sql;
        int whole, small, unsignedWhole, real; // the columns bound (1 ItemID, 3 Qty, 4 Stamp, 5 Flag)
    } cases[] = {
        {"SELECT * FROM ITEMS WHERE ItemID <= 5 ORDER BY ItemID", 1, 3, 1, 4},   // plain numbers, NULLs
        {"SELECT * FROM ITEMS WHERE ItemID <= 5 ORDER BY ItemID", 4, 1, 1, 3},   // fractions into whole numbers
        {"SELECT * FROM ITEMS WHERE ItemID <= 5 ORDER BY ItemID", 1, 5, 1, 5},   // a truth-value column
        {"SELECT * FROM ITEMS WHERE ItemID <= 6 ORDER BY ItemID", 1, 3, 1, 4},   // a negative, then read on
        {"SELECT * FROM ITEMS WHERE ItemID <= 6 ORDER BY ItemID", 1, 1, 3, 4},   // a negative into unsigned
        {"SELECT * FROM ITEMS WHERE ItemID <= 7 ORDER BY ItemID", 1, 3, 1, 4},   // past 16 bits
        {"SELECT * FROM ITEMS WHERE ItemID <> 7 ORDER BY ItemID", 1, 1, 1, 3},   // a text that is no number
        {"SELECT * FROM ITEMS WHERE ItemID <> 7 ORDER BY ItemID", 1, 1, 1, 4},
        {"SELECT ItemID, Qty + 0, Stamp * 2, Flag FROM ITEMS WHERE ItemID <= 6", 1, 2, 1, 3}, // untyped columns
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sql) + " / " + std::to_string(c.whole) + std::to_string(c.small) +
                     std::to_string(c.unsignedWhole) + std::to_string(c.real));
        Numbers row;
        RecordBinding binding;
        binding.bind(c.whole, row.whole).bind(c.small, row.small).bind(c.unsignedWhole, row.unsignedWhole)
            .bind(c.real, row.real);
        // The rows a way of reading gives, then its error (empty without one).
        const auto outcome = [&](const std::function<void(std::vector<Numbers>&)>& walk) {
            row = Numbers{};
            std::vector<Numbers> rows;
            std::string error;
            try {
                walk(rows);
            } catch (const DbError& e) {
                error = e.what();
            }
            return std::pair{rows, error};
        };
        const auto expected = outcome([&](std::vector<Numbers>& rows) {
            auto rs = Recordset::create();
            rs->open(c.sql, server, CursorType::Static, LockType::ReadOnly, CommandType::Text);
            rs->bind(binding);
            for (; !rs->eof(); rs->moveNext()) rows.push_back(row);
        });
        for (const NamedReader& reader : kReaders) {
            SCOPED_TRACE(reader.name);
            const auto actual = outcome([&](std::vector<Numbers>& rows) {
                reader.read(*server, c.sql, {}, binding, [&] {
                    rows.push_back(row);
                    return true;
                });
            });
            EXPECT_EQ(actual.first, expected.first);
            EXPECT_EQ(actual.second, expected.second);
        }
    }
}

TEST_F(ReadForward, StopsWhenTheCallerSaysSo)
{
    for (const NamedReader& reader : kReaders) {
        SCOPED_TRACE(reader.name);
        ItemRow row;
        RecordBinding binding = row.binding(10);
        int calls = 0;
        reader.read(*server, "SELECT * FROM ITEMS ORDER BY ItemID", {}, binding, [&] { return ++calls < 2; });
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(row.name, "pear");
    }
}

TEST_F(ReadForward, ARowThatDoesNotFitRaisesAndLeavesTheRowBefore)
{
    server->execute("UPDATE ITEMS SET Qty = 40000 WHERE ItemID = 2");
    for (const NamedReader& reader : kReaders) {
        SCOPED_TRACE(reader.name);
        server->clearErrors();
        ItemRow row;
        RecordBinding binding = row.binding(10);
        std::vector<std::string> names;
        const std::string why = expectDbError(kErrDataConversion, [&] {
            reader.read(*server, "SELECT * FROM ITEMS ORDER BY ItemID", {}, binding, [&] {
                names.push_back(row.name);
                return true;
            });
        });
        EXPECT_NE(why.find("'Qty'"), std::string::npos) << why;
        EXPECT_EQ(names, std::vector<std::string>{"apple"});
        EXPECT_EQ(row.name, "apple");
        EXPECT_FALSE(server->errors().empty());
    }
}

TEST_F(ReadForward, RefusesWhatARecordSetRefuses)
{
    for (const NamedReader& reader : kReaders) {
        SCOPED_TRACE(reader.name);
        if (!server->isOpen()) server->open(path);
        server->clearErrors();
        std::int32_t extra = 0;
        RecordBinding beyond;
        beyond.bind(6, extra);
        RecordBinding one;
        one.bind(1, extra);
        auto never = [] {
            ADD_FAILURE() << "no row expected";
            return false;
        };
        expectDbError(kErrItemNotFound, [&] { reader.read(*server, "SELECT * FROM ITEMS", {}, beyond, never); });
        EXPECT_FALSE(server->errors().empty());
        server->clearErrors();
        // A statement that does not prepare, a column that is not there, an
        // unknown function: each raises and is recorded, nothing is read.
        for (const char* sql : {"SELECT * FROM NO_SUCH_TABLE", "SELECT NoSuchColumn FROM ITEMS",
                                "SELECT no_such_function(Qty) FROM ITEMS", "SELECT Qty FROM ITEMS WHERE"}) {
            SCOPED_TRACE(sql);
            try {
                reader.read(*server, sql, {}, one, never);
                ADD_FAILURE() << "no error raised";
            } catch (const DbError&) {
                EXPECT_FALSE(server->errors().empty());
            }
            server->clearErrors();
        }
        server->close();
        expectDbError(kErrNoConnection, [&] { reader.read(*server, "SELECT * FROM ITEMS", {}, one, never); });
    }
}

// Several statements read at once, each on a thread and a handle of its
// own: each part's rows fill its own buffer as one read of it alone does.
TEST_F(ReadForward, PartsReadAtOnceGiveEachPartsRows)
{
    server->executeScript("INSERT INTO ITEMS (Name, Qty, Stamp, Flag) VALUES ('plum', 7, 36970, 0);"
                          "INSERT INTO ITEMS (Name, Qty, Stamp, Flag) VALUES ('kiwi', NULL, 36971.5, 1);");
    const std::string columns = "ItemID, Name, Qty, Stamp, Flag";
    const struct Case {
        const char* name;
        std::vector<std::string> froms;
        std::vector<std::vector<Value>> parameters;
    } cases[] = {
        {"one part", {"FROM ITEMS ORDER BY Stamp"}, {{}}},
        {"cut by date",
         {"FROM ITEMS WHERE Stamp < ? ORDER BY Stamp", "FROM ITEMS WHERE Stamp >= ? AND Stamp < ? ORDER BY Stamp",
          "FROM ITEMS WHERE Stamp >= ? ORDER BY Stamp"},
         {{Value(36965.0)}, {Value(36965.0), Value(36970.0)}, {Value(36970.0)}}},
        {"a part without rows", {"FROM ITEMS WHERE ItemID < ?", "FROM ITEMS WHERE ItemID >= ?"}, {{Value(0)}, {Value(0)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t parts = c.froms.size();
        std::vector<ItemRow> rows(parts);
        std::vector<RecordBinding> bindings;
        std::vector<std::vector<ItemRow>> got(parts);
        std::vector<std::function<bool()>> each;
        for (std::size_t i = 0; i < parts; ++i) {
            bindings.push_back(rows[i].binding(10));
            each.push_back([&, i] {
                got[i].push_back(rows[i]);
                return true;
            });
        }
        ASSERT_TRUE(readForwardColumnsAtOnce(*server, columns, c.froms, c.parameters, bindings, each));
        for (std::size_t i = 0; i < parts; ++i)
            EXPECT_EQ(got[i], read("SELECT " + columns + " " + c.froms[i], c.parameters[i], 10, readByColumns))
                << "part " << i;
    }
}

using FallbackCounts = std::array<std::uint64_t, kAtOnceFallbackKinds>;

// The fallbacks counted so far, by kind.
FallbackCounts countedFallbacks()
{
    FallbackCounts counts{};
    for (int i = 0; i < kAtOnceFallbackKinds; ++i) counts[i] = atOnceFallbacks(static_cast<AtOnceFallback>(i));
    return counts;
}

// The counts `before` a read with one more for `why`, where it went back for that.
FallbackCounts countedAfter(FallbackCounts before, std::optional<AtOnceFallback> why)
{
    if (why) ++before[static_cast<std::size_t>(*why)];
    return before;
}

// Where the parts could not read the state the connection reads, or any
// fails, nothing is answered: the caller reads through the connection.
TEST_F(ReadForward, PartsAreNotReadAtOnceWhereTheConnectionWouldReadOtherwise)
{
    const std::string columns = "ItemID, Name, Qty, Stamp, Flag";
    const std::vector<std::string> froms = {"FROM ITEMS WHERE ItemID < 3", "FROM ITEMS WHERE ItemID >= 3"};
    const std::vector<std::vector<Value>> parameters(2);
    ItemRow row;
    const std::vector<RecordBinding> bindings = {row.binding(10), row.binding(10)};
    const std::vector<std::function<bool()>> each(2, [] { return true; });
    const struct Case {
        const char* name;
        std::function<void()> before, after;
        std::vector<std::string> froms;
        std::optional<AtOnceFallback> counted; // none: not counted
    } cases[] = {
        {"a transaction open on the connection", [&] { server->beginTrans(); }, [&] { server->rollbackTrans(); }, froms,
         AtOnceFallback::TransactionOpen},
        {"rows only the connection sees",
         [&] {
             server->beginTrans();
             server->execute("INSERT INTO ITEMS (Name) VALUES ('new')");
         },
         [&] { server->rollbackTrans(); }, froms, AtOnceFallback::TransactionOpen},
        {"a write-ahead log", [&] { server->execute("PRAGMA journal_mode=WAL"); },
         [&] { server->execute("PRAGMA journal_mode=DELETE"); }, froms, AtOnceFallback::WriteAheadLog},
        {"a part that does not prepare", [] {}, [] {}, {froms[0], "FROM NO_SUCH_TABLE"}, AtOnceFallback::PartFailed},
        {"a part whose row does not fit", [&] { server->execute("UPDATE ITEMS SET Qty = 40000 WHERE ItemID = 3"); },
         [&] { server->execute("UPDATE ITEMS SET Qty = 2 WHERE ItemID = 3"); }, froms, AtOnceFallback::PartFailed},
        {"a closed connection", [&] { server->close(); }, [&] { server->open(path); }, froms, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        const auto counted = countedFallbacks();
        EXPECT_FALSE(readForwardColumnsAtOnce(*server, columns, c.froms, parameters, bindings, each));
        EXPECT_EQ(countedFallbacks(), countedAfter(counted, c.counted));
        c.after();
    }
    // Read through the connection, the failing part raises there.
    EXPECT_THROW(readForwardColumns(*server, columns, "FROM NO_SUCH_TABLE", {}, bindings[0], each[0]), DbError);
}

// Another file put under the database's name: a handle opened by the name
// would read it, not the connection's file. No part reads it: before any
// handle of the parts is kept nothing is read at once; a kept one holds the
// connection's own file and reads what the connection reads.
TEST_F(ReadForward, PartsNeverReadAnotherFileUnderTheDatabasesName)
{
    const std::string columns = "ItemID, Name, Qty, Stamp, Flag";
    const std::vector<std::string> froms = {"FROM ITEMS WHERE ItemID < 3", "FROM ITEMS WHERE ItemID >= 3"};
    const std::vector<std::vector<Value>> parameters(2);
    ItemRow rows[2];
    const std::vector<RecordBinding> bindings = {rows[0].binding(10), rows[1].binding(10)};
    std::vector<ItemRow> got[2];
    const std::vector<std::function<bool()>> each = {[&] {
                                                         got[0].push_back(rows[0]);
                                                         return true;
                                                     },
                                                     [&] {
                                                         got[1].push_back(rows[1]);
                                                         return true;
                                                     }};
    const auto replaceFile = [&] {
        std::filesystem::rename(path, path.string() + ".away");
        makeDatabase(dir,
                     "CREATE TABLE ITEMS (ItemID INTEGER PRIMARY KEY, Name TEXT, Qty SMALLINT, Stamp DATETIME, Flag "
                     "BOOLEAN); INSERT INTO ITEMS VALUES (1, 'other', 9, 1.0, 0);",
                     path.filename().string());
    };
    const auto restoreFile = [&] {
        std::filesystem::remove(path);
        std::filesystem::rename(path.string() + ".away", path);
    };
    replaceFile();
    EXPECT_FALSE(readForwardColumnsAtOnce(*server, columns, froms, parameters, bindings, each));
    restoreFile();
    ASSERT_TRUE(readForwardColumnsAtOnce(*server, columns, froms, parameters, bindings, each));
    replaceFile();
    got[0].clear(), got[1].clear();
    const bool atOnce = readForwardColumnsAtOnce(*server, columns, froms, parameters, bindings, each);
    for (int i = 0; i < 2 && atOnce; ++i)
        EXPECT_EQ(got[i], read("SELECT " + columns + " " + froms[static_cast<std::size_t>(i)], {}, 10, readByColumns));
    restoreFile();
}

TEST_F(ReadForward, AFailureOfTheCallerInAPartIsRaised)
{
    const std::vector<std::string> froms = {"FROM ITEMS WHERE ItemID < 3", "FROM ITEMS WHERE ItemID >= 3"};
    const std::vector<std::vector<Value>> parameters(2);
    ItemRow rows[2];
    const std::vector<RecordBinding> bindings = {rows[0].binding(10), rows[1].binding(10)};
    const std::vector<std::function<bool()>> each = {[] { return true; },
                                                     []() -> bool { throw std::runtime_error("full"); }};
    EXPECT_THROW(readForwardColumnsAtOnce(*server, "ItemID, Name, Qty, Stamp, Flag", froms, parameters, bindings, each),
                 std::runtime_error);
    // The handles were given back in order: the next read at once works.
    const std::vector<std::function<bool()>> plain(2, [] { return true; });
    EXPECT_TRUE(readForwardColumnsAtOnce(*server, "ItemID, Name, Qty, Stamp, Flag", froms, parameters, bindings, plain));
}

// Another program changes the file while a read at once begins its parts,
// between the first part's read and the next: what the parts rely on is
// proved on each part's handle, or the read goes back to the connection,
// counted by its reason. Each case reads a file of its own through a new
// connection, so no handle is kept from an earlier case. The other program
// moves two rows across the cut between the parts in one statement: a read
// of two states would give one of them twice and the other not at all.
TEST_F(ReadForward, PartsReadOneStateWhateverAnotherProgramDoesMeanwhile)
{
    const std::string columns = "ItemID, Name, Qty, Stamp, Flag";
    const std::vector<std::string> froms = {"FROM ITEMS WHERE Stamp < 36965 ORDER BY Stamp",
                                            "FROM ITEMS WHERE Stamp >= 36965 ORDER BY Stamp"};
    const std::string move = "sql UPDATE ITEMS SET Stamp = CASE ItemID WHEN 1 THEN 36966.5 ELSE 36964 END "
                             "WHERE ItemID IN (1, 2)";
    const std::vector<std::vector<Value>> parameters(2);
    client->close();
    std::thread writer; // a thread of this process writing through the connection
    const struct Case {
        const char* name;
        std::vector<std::string> before;                        // the other program's commands before the read
        std::function<void(OtherDatabaseProgram&)> atFirstPart; // once the first part's read has begun and held
        std::vector<std::string> after;
        std::optional<AtOnceFallback> fallback; // none: read at once
    } cases[] = {
        // No handle of the read is kept on the log: the other program can leave it again.
        {"a write-ahead log switched on before the read, a commit after the first part began",
         {"sql PRAGMA journal_mode=WAL"}, [&](OtherDatabaseProgram& other) { EXPECT_EQ(other(move), "ok"); },
         {"sql PRAGMA journal_mode=DELETE"}, AtOnceFallback::WriteAheadLog},
        {"a write-ahead log switched on and off again before the read",
         {"sql PRAGMA journal_mode=WAL", move, "sql PRAGMA journal_mode=DELETE"},
         [&](OtherDatabaseProgram& other) { EXPECT_EQ(other(move), "busy"); }, {}, std::nullopt},
        {"a write-ahead log asked for by another program after the first part began", {},
         [](OtherDatabaseProgram& other) { EXPECT_EQ(other("sql PRAGMA journal_mode=WAL"), "busy"); }, {},
         std::nullopt},
        {"a lock of another program's write held before the read", {"sql BEGIN EXCLUSIVE"}, {}, {"sql ROLLBACK"},
         AtOnceFallback::WouldWait},
        {"another program's write begun after the first part began, its commit refused",
         {},
         [&](OtherDatabaseProgram& other) {
             EXPECT_EQ(other("sql BEGIN IMMEDIATE"), "ok");
             EXPECT_EQ(other(move), "ok");
             EXPECT_EQ(other("sql COMMIT"), "busy");
         },
         {"sql ROLLBACK"}, std::nullopt},
        {"the file written over in place with an older copy after the first part began",
         {"copy older.db", move}, [](OtherDatabaseProgram& other) { EXPECT_EQ(other("restore older.db"), "ok"); }, {},
         AtOnceFallback::OtherState},
        {"another file put under the database's name after the first part began", {"copy older.db"},
         [](OtherDatabaseProgram& other) { EXPECT_EQ(other("replace older.db"), "ok"); }, {}, AtOnceFallback::NoReader},
        {"another thread of this program writing through the connection after the first part began", {},
         [&](OtherDatabaseProgram&) { writer = std::thread([&] { server->execute(move.substr(4)); }); }, {}, std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = makeDatabase(dir, kItemsSchema, "case" + std::to_string(++n) + ".db");
        server->close();
        server->open(file);
        OtherDatabaseProgram other(file);
        for (const std::string& command : c.before) ASSERT_EQ(other(command), "ok") << command;
        setAtOnceReadBegunHook([&](std::size_t part) {
            if (part == 0 && c.atFirstPart) c.atFirstPart(other);
        });
        ItemRow rows[2];
        const std::vector<RecordBinding> bindings = {rows[0].binding(10), rows[1].binding(10)};
        std::vector<std::int32_t> ids[2]; // each part's, on its own thread
        const std::vector<std::function<bool()>> each = {[&] {
                                                             ids[0].push_back(rows[0].id);
                                                             return true;
                                                         },
                                                         [&] {
                                                             ids[1].push_back(rows[1].id);
                                                             return true;
                                                         }};
        const auto counted = countedFallbacks();
        const bool atOnce = readForwardColumnsAtOnce(*server, columns, froms, parameters, bindings, each);
        setAtOnceReadBegunHook({});
        if (writer.joinable()) writer.join();
        EXPECT_EQ(countedFallbacks(), countedAfter(counted, c.fallback));
        EXPECT_EQ(atOnce, !c.fallback);
        if (atOnce) {
            std::vector<std::int32_t> all = ids[0];
            all.insert(all.end(), ids[1].begin(), ids[1].end());
            std::sort(all.begin(), all.end());
            EXPECT_EQ(all, (std::vector<std::int32_t>{1, 2, 3})) << "each row once";
        }
        for (const std::string& command : c.after) EXPECT_EQ(other(command), "ok") << command;
    }
}

} // namespace
} // namespace platform::db::testing
