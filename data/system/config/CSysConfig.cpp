/*
 * Keeps the folders and the meter's port in one process-wide Settings object, which the getters
 * read without going to the store. Initialize fills it from the store or with defaults and has to
 * run before the first Put: a Put checks its value, changes one field and then writes the whole
 * object, so the empty starting folders would be stored along with it. The schema version bypasses
 * this cache and is read from the store at each call.
 */
#include "config/CSysConfig.h"

#include <charconv>

#include "platform/registry/RegKey.h"

namespace OrviaData {

using namespace VELORVIADATALib;

namespace {

CSysConfigStore::Settings& Cache()
{
    static CSysConfigStore::Settings cache{1, {}, {}, {}};
    return cache;
}

// The reference is writable, and PutFolder changes the cache through it. Import leaves the switch
// and takes the final return.
std::string& CachedFolder(CSysConfig::Folder folder)
{
    switch (folder) {
    case CSysConfig::Folder::Backup: return Cache().backupDir;
    case CSysConfig::Folder::Export: return Cache().exportDir;
    case CSysConfig::Folder::Import: break;
    }
    return Cache().importDir;
}

} // namespace

const TextCriteria CSysConfig::c_folderCriteria{true, true, 254};
const NumericCriteria CSysConfig::c_portCriteria{true, 1, 4, 1, 0, 1};

std::string CSysConfig::InstallationFolder()
{
    std::string folder;
    if (platform::registry::RegGetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\Beacon\\CurrentVersion\\TargetDir",
                                         "Path", folder) != ERROR_SUCCESS)
        folder.clear();
    return folder;
}

HRESULT CSysConfig::Initialize(CSysConfigStore& store, const std::string& installationFolder)
{
    std::optional<CSysConfigStore::Settings> stored;
    HRESULT hr = store.Read(stored);
    if (FAILED(hr)) return hr;
    // An empty table is no failure: the defaults below apply, with exports and imports sharing the
    // IMEX folder.
    if (stored) {
        Cache() = std::move(*stored);
        return S_OK;
    }
    // Folders below the installation folder, in this platform's path form.
    Cache() = {1, installationFolder + "/IMEX", installationFolder + "/IMEX", installationFolder + "/BACKUP"};
    return S_OK;
}

const std::string& CSysConfig::GetFolder(Folder folder) { return CachedFolder(folder); }

std::int16_t CSysConfig::GetMeterSerialPort() { return Cache().meterSerialPort; }

_E_VALIDATION CSysConfig::ValidateFolder(std::string_view folder) { return ValidateText(folder, c_folderCriteria); }

_E_VALIDATION CSysConfig::ValidateMeterSerialPort(std::int16_t port) { return ValidateNumber(port, c_portCriteria); }

HRESULT CSysConfig::PutFolder(CSysConfigStore& store, Folder folder, std::string_view value, _E_VALIDATION& valid)
{
    valid = ValidateFolder(value);
    if (valid != DATA_VALID) return E_FAIL;
    CachedFolder(folder) = value;
    return store.Write(Cache());
}

HRESULT CSysConfig::PutMeterSerialPort(CSysConfigStore& store, std::int16_t port, _E_VALIDATION& valid)
{
    valid = ValidateMeterSerialPort(port);
    if (valid != DATA_VALID) return E_FAIL;
    Cache().meterSerialPort = port;
    return store.Write(Cache());
}

HRESULT CSysConfig::GetSchemaVersion(CSysConfigStore& store, std::string& version)
{
    std::optional<double> stored;
    HRESULT hr = store.ReadSchemaVersion(stored);
    if (FAILED(hr)) return hr;
    if (!stored) return E_ODT_RECORD_NOT_FOUND;
    // to_chars ignores the locale, so the decimal sign is a point everywhere. It writes no
    // terminating null, hence the assign up to result.ptr. A value that does not fit, such as 1e60
    // with 61 digits, the point and six decimals, gives E_ODT_INVALID_ARG and leaves version
    // unchanged.
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, *stored, std::chars_format::fixed, 6);
    if (result.ec != std::errc()) return E_ODT_INVALID_ARG;
    version.assign(text, result.ptr);
    return S_OK;
}

} // namespace OrviaData
