#include "backup/RestoreFileCheck.h"

#include "data/common/DatabaseCheck.h"
#include "data/common/DatabaseSchema.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "server/ComHelpers.h"

namespace OrviaData {

using namespace VELORVIADATALib;

namespace {

// What is wrong with the open database (empty when nothing is).
std::string Fault(const std::shared_ptr<platform::db::Connection>& connection)
{
    // A damaged page anywhere in the file, not only at its start.
    auto check = platform::db::Recordset::create();
    check->open("PRAGMA quick_check", connection, platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
                platform::db::CommandType::Text);
    const std::string verdict = check->eof() ? std::string() : check->value(0).toText();
    if (verdict != "ok") return "the file is damaged (" + verdict + ")";
    std::string fault = DatabaseCheck::ForeignFault(*connection);
    return fault.empty() ? DatabaseCheck::SchemaFault(*connection) : fault;
}

} // namespace

HRESULT CheckRestoreFile(const std::string& path)
{
    std::string fault;
    try {
        auto connection = platform::db::Connection::create();
        connection->setMode(platform::db::ConnectMode::Read);
        connection->open(path);
        fault = Fault(connection);
        connection->close();
    } catch (const platform::db::DbError& e) {
        fault = std::string("the file is no database of this program (") + e.what() + ")";
    }
    if (fault.empty()) return S_OK;
    WriteLogLine("E_ODT_FILE_ERR", "Error in checking the file to restore in CDatabaseRestore::Restore(): " + fault);
    return E_ODT_FILE_ERR;
}

HRESULT UpgradeRestoreFile(const std::string& path)
{
    try {
        auto connection = platform::db::Connection::create();
        connection->open(path);
        // One file with a rollback journal, as this program makes every
        // database: a write-ahead log would live in files beside it that
        // moving the database aside does not take along.
        connection->execute("PRAGMA journal_mode = DELETE");
        DatabaseSchema::upgrade(*connection);
        connection->close();
        return S_OK;
    } catch (const platform::db::DbError& e) {
        WriteLogLine("E_ODT_FILE_ERR",
                     std::string("Error in upgrading the file to restore in CDatabaseRestore::Restore(): ") + e.what());
        return E_ODT_FILE_ERR;
    }
}

} // namespace OrviaData
