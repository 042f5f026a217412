#pragma once
// The database's tables, created and brought up to date by numbered scripts
// (data/common/schema/NNNN-*.sql, compiled in). The database's own version
// is SQLite's user_version; a later schema change is a new script with the
// next number, applied to existing databases by upgrade().
#include <filesystem>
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
    // than the scripts is refused (raises platform::db::DbError). After new scripts,
    // outside a caller's transaction, the file is compacted.
    static void upgrade(platform::db::Connection& connection,
                        std::span<const SchemaScript> scripts = DatabaseSchema::scripts());
    // Creates a new database file with the latest schema. An existing file is
    // refused, never overwritten; a failure removes the half-made file.
    static void createDatabase(const std::filesystem::path& path);
};
