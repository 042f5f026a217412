/*
 * Reads and writes the configuration row through record sets whose fields are bound to a Settings
 * buffer, and reads the schema version directly from its first column. Each method runs its work
 * inside ConfigWork, which turns a DbError into a log line and E_ODT_DATABASE_ERR.
 */
#include "config/CSysConfigTable.h"

#include "data/common/CCommonDatabase.h"
#include "platform/db/RecordBinding.h"
#include "server/ComHelpers.h"
#include "store/OpenSet.h"

namespace OrviaData {

using namespace VELORVIADATALib;

namespace {

constexpr std::size_t c_maxFolderChars = 254;

// The fields are tied to the row passed in, so that row has to stay alive as long as the binding
// is used. A const Settings cannot be bound, which is why Write works on a copy.
platform::db::RecordBinding Binding(CSysConfigStore::Settings& row)
{
    platform::db::RecordBinding binding;
    binding.bind(1, row.meterSerialPort)
        .bind(2, row.exportDir, c_maxFolderChars)
        .bind(3, row.importDir, c_maxFolderChars)
        .bind(4, row.backupDir, c_maxFolderChars);
    return binding;
}

// The configuration's failures are logged with the code as "0x%X".
template <class Work>
HRESULT ConfigWork(const char* message, Work&& work)
{
    try {
        return work();
    } catch (const platform::db::DbError& e) {
        WriteLogLine(HexCode(e.code()), message);
        return E_ODT_DATABASE_ERR;
    }
}

} // namespace

HRESULT CSysConfigTable::Read(std::optional<Settings>& settings)
{
    settings.reset();
    return ConfigWork("COM exception in CSysConfig::Initialize()", [&] {
        OpenSet set(CSystemQueries::SelectAll(CCommonDatabase::SYS_CONFIG), false);
        Settings row{1, {}, {}, {}};
        platform::db::RecordBinding binding = Binding(row);
        set->bind(binding);
        // The buffer already holds a port of 1 and empty folders. Without this test an empty table
        // would pass for a stored configuration, and CSysConfig::Initialize would not set its
        // default folders.
        if (!set.Empty()) settings = row;
        return S_OK;
    });
}

HRESULT CSysConfigTable::Write(const Settings& settings)
{
    // CSysConfig's folder and port changes both end here, so a failure of either is logged with
    // this text.
    return ConfigWork("COM exception in CSysConfig::PutImportDirectory()", [&] {
        OpenSet set(CSystemQueries::SelectAll(CCommonDatabase::SYS_CONFIG), true);
        Settings row = settings;
        platform::db::RecordBinding binding = Binding(row);
        const bool empty = set.Empty();
        set->bind(binding);
        row = settings; // binding to the first row read it into the buffer
        empty ? set->addNew(binding) : set->update(binding);
        return S_OK;
    });
}

HRESULT CSysConfigTable::ReadSchemaVersion(std::optional<double>& version)
{
    version.reset();
    return ConfigWork("COM exception in CSysConfig::GetSchemaVersion()", [&] {
        OpenSet set(CSystemQueries::SelectAll(CCommonDatabase::DATABASE_INFO), false);
        if (!set.Empty()) version = set->value(0).toDouble();
        return S_OK;
    });
}

} // namespace OrviaData
