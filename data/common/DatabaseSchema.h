#pragma once
// The database's tables, created and brought up to date by numbered scripts
// (data/common/schema/NNNN-*.sql, compiled in). The database's own version
// is SQLite's user_version; a later schema change is a new script with the
// next number, applied to existing databases by upgrade().
#include <filesystem>
#include <optional>
#include <string>
#include <span>
#include <string_view>

#include "platform/db/Connection.h"

struct SchemaScript {
    int version;
    std::string_view sql;
};

class DatabaseSchema {
public:
    // The scripts shipped with the program, in version order.
    static std::span<const SchemaScript> scripts();
    static int latestVersion();
    // The schema version of an open database (0 for an empty one).
    static int version(platform::db::Connection& connection);
    // Applies every script above the database's version, each in a
    // transaction of its own together with the new version number; a failing
    // script leaves the database at the version before it. A database newer
    // than the scripts is refused (raises platform::db::DbError). Answers
    // whether a script rebuilt or dropped a table that was there before,
    // which leaves its old pages free: only then is the file worth compacting.
    [[nodiscard]] static bool applyScripts(platform::db::Connection& connection,
                                           std::span<const SchemaScript> scripts = DatabaseSchema::scripts());
    // Writes the file afresh in page order without its free pages. A
    // compaction needs room for a second copy of the file; one that fails
    // (raises platform::db::DbError) leaves the database as it was.
    static void compact(platform::db::Connection& connection);
    // applyScripts, then, where the scripts left pages free and outside a
    // caller's transaction, compact. Raises platform::db::DbError.
    static void upgrade(platform::db::Connection& connection,
                        std::span<const SchemaScript> scripts = DatabaseSchema::scripts());
    // Indexes of texts that compare without regard to case keep the order of
    // the collator that built them, which an ICU release may change. The
    // collator's version is kept in DATABASE_INFO; when the database's is
    // not this program's, every such index is rebuilt and the version
    // stored, in one transaction. Returns the version the database had when
    // it rebuilt ("" when it had none), nothing when it had this one. Raises
    // platform::db::DbError.
    static std::optional<std::string> refreshCollation(platform::db::Connection& connection);
    // Creates a new database file with the latest schema. An existing file is
    // refused, never overwritten; a failure removes the half-made file.
    static void createDatabase(const std::filesystem::path& path);
};
