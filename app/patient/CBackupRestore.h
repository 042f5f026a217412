#pragma once
// What backup and restore share: the database file's own name, and the file
// name and filter text of their dialogs, which offer only files with that
// name and the backup extension.
#include "VelUtilities/NotStored.h"
#include "platform/com/HResult.h"

#include <cstdint>
#include <string>

class CBackupRestore {
public:
    // The database file's name from the machine key of the database, value
    // "Path": the part after the last "/", cut before its last
    // dot (empty without a dot). E_ODT_RECORD_NOT_FOUND, with `name` empty,
    // when the key or value is missing.
    static HRESULT GetDatabaseName(std::string& name);

    // name.extension, and "description (name.extension)|name.extension|"; the
    // name is empty when the database's cannot be read.
    static void FileNameAndFilter(const std::string& extension, const std::string& description, std::string& fileName,
                                  std::string& filter);

    // Where a restore keeps the database in use before it ("tempdb.mdb"
    // beside the database) until it is reverted or the restore object ends;
    // empty when the database's path cannot be read.
    static std::string KeptDatabasePath();

private:
    // The machine key's database path, as stored.
    static HRESULT DatabasePath(std::string& path);
};

// The messages of failed backups and restores, by cause, are not_stored's.
using not_stored::MSG_BACKUP_FAILED;
using not_stored::MSG_RESTORE_FAILED;
// A restore that failed and could not be reverted: where the data before it are kept.
inline constexpr std::uint32_t MSG_RESTORE_NOT_REVERTED = 0x4F2F00A0;
