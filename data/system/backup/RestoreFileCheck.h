#pragma once
// What a file must be before it may take the database's place: a database
// file that opens, is whole, is a database of this program and has every
// table with the columns and indexes this program's schema gives it; and
// bringing it up to date.
#include <string>

#include "platform/com/HResult.h"

namespace OrviaData {

// S_OK for a usable database; otherwise the error-log line "E_ODT_FILE_ERR"
// with what is wrong, and E_ODT_FILE_ERR. The file is only read.
HRESULT CheckRestoreFile(const std::string& path);

// Brings a checked file to this program's schema version (a backup made by
// an earlier version gets the later tables and collations), so that the
// restored database compares and sorts like a new one; a file kept with a
// write-ahead log is switched to a rollback journal. S_OK, or the
// error-log line "E_ODT_FILE_ERR" and E_ODT_FILE_ERR.
HRESULT UpgradeRestoreFile(const std::string& path);

} // namespace OrviaData
