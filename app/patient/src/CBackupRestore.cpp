/*
 * Finds the database through the registry and derives names from its path: a sibling file for the
 * kept copy, and the proposed name and filter of a backup. The methods build on DatabasePath,
 * which reads the registry anew on each call.
 */
#include "app/patient/CBackupRestore.h"

#include "VelOrviaData/VelOrviaDataTypes.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/Files.h"

namespace {

constexpr char kDatabaseKey[] = "SOFTWARE\\Corvane\\Beacon\\CurrentVersion\\Database";
constexpr std::size_t kMaxPathBytes = 512;

} // namespace

HRESULT CBackupRestore::DatabasePath(std::string& path)
{
    path.clear();
    platform::registry::RegKey key;
    // A missing key and a missing value give the same result, so callers cannot tell them apart.
    if (key.Open(HKEY_LOCAL_MACHINE, kDatabaseKey, KEY_READ) != ERROR_SUCCESS ||
        key.QueryString("Path", path) != ERROR_SUCCESS)
        return VELORVIADATALib::E_ODT_RECORD_NOT_FOUND;
    return S_OK;
}

// The result lies in the database's own folder; it is empty when no path is registered.
std::string CBackupRestore::KeptDatabasePath()
{
    std::string path;
    if (FAILED(DatabasePath(path)) || path.empty()) return {};
    return platform::sys::DirectoryOf(path) + "/tempdb.mdb";
}

HRESULT CBackupRestore::GetDatabaseName(std::string& name)
{
    name.clear();
    std::string path;
    if (HRESULT hr = DatabasePath(path); FAILED(hr)) return hr;
    if (path.size() > kMaxPathBytes) path.resize(kMaxPathBytes);
    const std::string file = path.substr(path.rfind('/') + 1); // npos + 1 == 0: the whole path
    const std::string::size_type dot = file.rfind('.');
    // Cuts at the last dot: "main.old.mdb" gives "main.old". A file without a dot gives an empty
    // name, still with S_OK.
    name = dot == std::string::npos ? std::string() : file.substr(0, dot);
    return S_OK;
}

void CBackupRestore::FileNameAndFilter(const std::string& extension, const std::string& description,
                                       std::string& fileName, std::string& filter)
{
    std::string name;
    GetDatabaseName(name); // empty on failure
    // With the database "/data/main.mdb", extension "bak" and description "Backup", the name is
    // "main.bak" and the filter "Backup (main.bak)|main.bak|". Without a database name the file
    // name is just ".bak".
    fileName = name + "." + extension;
    filter = description + " (" + fileName + ")|" + fileName + "|";
}
