/*
 * Gives database tests a fresh file with three known rows and two open connections to it, one per
 * cursor location. Tests open record sets through the fixture's helpers, change them, and then
 * compare what a set holds with what a new query finds in the table. Both connections work on the
 * same file, so a write through one can be checked through the other. A row struct with its own
 * column binding serves the tests that move whole rows through a buffer.
 */
#pragma once
// A small table of three rows, with a server-side and a client-side connection on it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/db/Recordset.h"
#include "platform/db/tests/TempDir.h"

namespace platform::db::testing {

// On a new table the keys come out as 1, 2 and 3. Key order (apple, pear, fig) differs from the
// order by name, quantity or stamp, so a sort by any of those shows. NOCASE together with UNIQUE
// makes "APPLE" a duplicate of "apple".
inline constexpr const char* kItemsSchema = R"(
CREATE TABLE ITEMS (ItemID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(10) COLLATE NOCASE UNIQUE,
                    Qty SMALLINT, Stamp DATETIME, Flag BOOLEAN);
INSERT INTO ITEMS (Name, Qty, Stamp, Flag) VALUES ('apple', 3, 36964.5, 1);
INSERT INTO ITEMS (Name, Qty, Stamp, Flag) VALUES ('pear', 1, 36965.25, 0);
INSERT INTO ITEMS (Name, Qty, Stamp, Flag) VALUES ('fig', 2, 36963.0, 1);
)";

// A row buffer for ITEMS, bound by ordinal.
struct ItemRow {
    std::int32_t id = 0;
    std::string name;
    std::int16_t qty = 0;
    double stamp = 0;
    bool flag = false;

    // Compares member by member, the stamp exactly; the seeded stamps are exact in binary.
    bool operator==(const ItemRow&) const = default;

    RecordBinding binding(std::size_t maxName = 10)
    {
        // Binding ordinals count from 1, unlike the field indexes of a record set, which count
        // from 0. The key is bound read-only because the database assigns it.
        RecordBinding b;
        b.bind(1, id, RecordBinding::ReadOnly).bind(2, name, maxName).bind(3, qty).bind(4, stamp).bind(5, flag);
        return b;
    }
};

inline std::ostream& operator<<(std::ostream& out, const ItemRow& row)
{
    return out << row.id << " '" << row.name << "' " << row.qty << " " << row.stamp << " " << row.flag;
}

class ItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = makeDatabase(dir, kItemsSchema);
        server = Connection::create();
        server->open(path);
        client = Connection::create();
        // Set before opening, so the connection already has its cursor location when record sets
        // are opened on it.
        client->setCursorLocation(CursorLocation::Client);
        client->open(path);
    }

    std::shared_ptr<Recordset> open(const std::shared_ptr<Connection>& c, LockType lock,
                                    std::string_view source = "ITEMS", CommandType type = CommandType::Table)
    {
        auto rs = Recordset::create();
        rs->open(source, c, CursorType::Static, lock, type);
        return rs;
    }

    // A client-side set detached from its connection, as the stores hand them out.
    std::shared_ptr<Recordset> detached(LockType lock = LockType::BatchOptimistic)
    {
        auto rs = open(client, lock);
        // The set is opened first, since it needs the connection to fetch its rows.
        rs->setActiveConnection(nullptr);
        return rs;
    }

    // Names in the table, in key order, read afresh.
    std::vector<std::string> storedNames()
    {
        auto rs = open(server, LockType::ReadOnly, "SELECT Name FROM ITEMS ORDER BY ItemID", CommandType::Text);
        std::vector<std::string> names;
        for (; !rs->eof(); rs->moveNext()) names.push_back(rs->value(0).toText());
        return names;
    }

    std::vector<std::string> names(Recordset& rs)
    {
        std::vector<std::string> out;
        // Moves the set's own cursor and leaves it past the last row, so a caller must reposition
        // before using the current row.
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) out.push_back(rs.value("Name").toText());
        return out;
    }

    // Declared first and so destroyed last, after both connections have been released.
    TempDir dir;
    std::filesystem::path path;
    std::shared_ptr<Connection> server;
    std::shared_ptr<Connection> client;
};

} // namespace platform::db::testing
