#include "data/common/DatabaseSchema.h"

#include "platform/db/Recordset.h"

#include <cstdint>
#include <map>
#include <string>

std::span<const SchemaScript> schemaScripts(); // generated from schema/*.sql

namespace {

// Runs `work` in a transaction of its own: all of it lands or none. A commit
// that fails rolls back itself; only a failure of the work is rolled back here.
template <class Work>
void inTransaction(platform::db::Connection& connection, Work&& work)
{
    const int level = connection.beginTrans();
    try {
        work();
    } catch (const platform::db::DbError&) {
        try {
            if (connection.transactionLevel() >= level) connection.rollbackTrans();
        } catch (const platform::db::DbError&) {
            // The work's error is the one told; the level has ended either way.
        }
        throw;
    }
    connection.commitTrans();
}

// Where each table of the database is stored: its name and first page.
std::map<std::string, std::int64_t> tablePages(platform::db::Connection& connection)
{
    auto rs = platform::db::Recordset::create();
    rs->open("SELECT name, rootpage FROM sqlite_master WHERE type = 'table'", connection.shared_from_this(),
             platform::db::CursorType::Static, platform::db::LockType::ReadOnly, platform::db::CommandType::Text);
    std::map<std::string, std::int64_t> pages;
    for (; !rs->eof(); rs->moveNext()) pages.emplace(rs->value(0).toText(), rs->value(1).toInt64());
    return pages;
}

} // namespace

std::span<const SchemaScript> DatabaseSchema::scripts() { return schemaScripts(); }

int DatabaseSchema::latestVersion() { return scripts().empty() ? 0 : scripts().back().version; }

int DatabaseSchema::version(platform::db::Connection& connection)
{
    auto rs = platform::db::Recordset::create();
    rs->open("PRAGMA user_version", connection.shared_from_this(), platform::db::CursorType::Static,
             platform::db::LockType::ReadOnly, platform::db::CommandType::Text);
    return rs->value(0).toInt32();
}

bool DatabaseSchema::applyScripts(platform::db::Connection& connection, std::span<const SchemaScript> scripts)
{
    const int current = version(connection);
    const int latest = scripts.empty() ? 0 : scripts.back().version;
    if (current > latest)
        connection.fail(platform::db::DbError(platform::db::kErrIllegalOperation,
                                              "The database has schema version " + std::to_string(current) +
                                                  ", newer than this program's " + std::to_string(latest) + ".",
                                              "DatabaseSchema::Upgrade"));
    // A table rebuilt (a copy that takes the old one's name) or dropped by a
    // script is stored anew or no more, and leaves the old table's pages
    // free; a new table, column or index leaves none.
    bool rebuilt = false;
    for (const SchemaScript& script : scripts) {
        if (script.version <= current) continue;
        const auto before = tablePages(connection);
        inTransaction(connection, [&] {
            connection.executeScript(std::string(script.sql));
            connection.execute("PRAGMA user_version = " + std::to_string(script.version));
        });
        const auto after = tablePages(connection);
        for (const auto& [name, page] : before) {
            const auto kept = after.find(name);
            rebuilt = rebuilt || kept == after.end() || kept->second != page;
        }
    }
    return rebuilt;
}

void DatabaseSchema::compact(platform::db::Connection& connection) { connection.execute("VACUUM"); }

void DatabaseSchema::upgrade(platform::db::Connection& connection, std::span<const SchemaScript> scripts)
{
    if (applyScripts(connection, scripts) && connection.transactionLevel() == 0) compact(connection);
}

std::optional<std::string> DatabaseSchema::refreshCollation(platform::db::Connection& connection)
{
    const std::string current = platform::db::noCaseCollationVersion();
    auto rs = platform::db::Recordset::create();
    rs->open("SELECT CollationVersion FROM DATABASE_INFO", connection.shared_from_this(),
             platform::db::CursorType::Static, platform::db::LockType::ReadOnly, platform::db::CommandType::Text);
    const std::string kept = rs->eof() || rs->value(0).isMissing() ? std::string() : rs->value(0).toText();
    rs->close();
    if (kept == current) return std::nullopt;
    inTransaction(connection, [&] {
        // The collation's name as the tables give it in their columns.
        connection.execute("REINDEX UNICODE_NOCASE");
        connection.execute("UPDATE DATABASE_INFO SET CollationVersion = ?", {platform::db::Value(current)});
    });
    return kept;
}

void DatabaseSchema::createDatabase(const std::filesystem::path& path)
{
    platform::db::createDatabase(path);
    try {
        auto connection = platform::db::Connection::create();
        connection->open(path);
        upgrade(*connection);
        refreshCollation(*connection);
    } catch (const platform::db::DbError&) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        throw;
    }
}
