/*
 * Decides whether a file can be restored and brings its schema up to date. The check opens the
 * file for reading and looks in turn for damage, an unusable schema version and missing tables;
 * the first fault found is logged and answered with E_ODT_FILE_ERR. The upgrade is a separate call
 * that makes none of these checks itself.
 */
#include "RestoreFileCheck.h"

#include <set>

#include "ComHelpers.h"
#include "data/common/CCommonDatabase.h"
#include "data/common/DatabaseSchema.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace OrviaData {

using namespace VELORVIADATALib;

namespace {

std::shared_ptr<db::Recordset> Query(const std::shared_ptr<db::Connection>& connection, const char* sql)
{
    auto set = db::Recordset::create();
    set->open(sql, connection, db::CursorType::Static, db::LockType::ReadOnly, db::CommandType::Text);
    return set;
}

// What is wrong with the open database (empty when nothing is).
std::string Fault(const std::shared_ptr<db::Connection>& connection)
{
    // A damaged page anywhere in the file, not only at its start.
    auto check = Query(connection, "PRAGMA quick_check");
    // SQLite answers "ok" for a sound file and otherwise describes a problem; no answer at all
    // also counts as damage.
    const std::string verdict = check->eof() ? std::string() : check->value(0).toText();
    if (verdict != "ok")
        return "the file is damaged (" + verdict + ")";
    const int version = DatabaseSchema::version(*connection);
    if (version < 1)
        return "the file holds no tables of this program";
    // An older version passes, since UpgradeRestoreFile can raise it.
    if (version > DatabaseSchema::latestVersion())
        return "the file's schema version " + std::to_string(version) + " is newer than this program's";
    std::set<std::string> tables;
    for (auto names = Query(connection, "SELECT name FROM sqlite_master WHERE type = 'table'"); !names->eof();
         names->moveNext())
        tables.insert(names->value(0).toText());
    for (int index = 0; index < CCommonDatabase::kTableCount; ++index) {
        char name[82] = "";
        CCommonDatabase::GetTableName(index, name, sizeof name);
        // Additional tables are ignored; only a missing one is a fault.
        if (!tables.count(name))
            return std::string("the table ") + name + " is missing";
    }
    return {};
}

} // namespace

HRESULT CheckRestoreFile(const std::string& path)
{
    std::string fault;
    try {
        auto connection = db::Connection::create();
        connection->setMode(db::ConnectMode::Read);
        connection->open(path);
        fault = Fault(connection);
        connection->close();
    } catch (const db::DbError& e) {
        // Reached when the file cannot be opened and also when a query inside Fault throws.
        fault = std::string("the file is no database of this program (") + e.what() + ")";
    }
    if (fault.empty())
        return S_OK;
    WriteLogLine("E_ODT_FILE_ERR", "Error in checking the file to restore in CDatabaseRestore::Restore(): " + fault);
    return E_ODT_FILE_ERR;
}

HRESULT UpgradeRestoreFile(const std::string& path)
{
    try {
        auto connection = db::Connection::create();
        // Opened without the read mode used by the check, because the upgrade writes to the file.
        connection->open(path);
        DatabaseSchema::upgrade(*connection);
        connection->close();
        return S_OK;
    } catch (const db::DbError& e) {
        WriteLogLine("E_ODT_FILE_ERR", std::string("Error in upgrading the file to restore in CDatabaseRestore::Restore(): ") +
                                           e.what());
        return E_ODT_FILE_ERR;
    }
}

} // namespace OrviaData
