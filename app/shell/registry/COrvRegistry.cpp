/*
 * Wraps registry access around two root keys: one under HKEY_LOCAL_MACHINE opened for reading and
 * one under HKEY_CURRENT_USER created with full access. Initialize must succeed before GetKey can
 * hand out both roots, which the destructor closes; keys returned by the open and create helpers
 * are not recorded here, so the caller closes them. Each write is flushed before the call returns,
 * so a failed flush is reported by the call that made the change. Failures are logged and raised
 * as ExRegistry, with the system's error text kept in lastFailure_.
 */
#include "app/shell/registry/COrvRegistry.h"

#include "app/shell/frame/AppContext.h"
#include "common/errorlog/ErrorLog.h"

#include <cstring>

// Looked up by the REG_ constants, so the order must follow theirs. An entry missing at the end
// would leave a null pointer in the table.
const char* const COrvRegistry::s_names[REG_NAME_COUNT] = {
    "Software\\Corvane\\Beacon\\CurrentVersion",
    "Language",
    "Locale",
    "Versions",
    "AutoImport",
    "AutoImportDirectory",
    "LastAutoImportDate",
    "PrepareMeter",
    "LastPMSelection",
    "Debug",
    "ShowSplashScreen",
    "CheckVersions",
    "WindowPos",
    "LegendOn",
    "LegendPos",
    "SettingsOn",
    "SettingsPos",
    "NavBarOn",
    "ToolBarOn",
};

namespace {
constexpr const char* kInitialize = "ExRegistry in COrvRegistry::Initialize";
constexpr const char* kOpenSubKey = "ExRegistry in COrvRegistry::OpenSubKey";
constexpr const char* kCreateSubKey = "ExRegistry in COrvRegistry::CreateSubKey";
constexpr const char* kQueryValue = "ExRegistry in COrvRegistry::QueryValue";
constexpr const char* kSetValue = "ExRegistry in COrvRegistry::SetValue";
constexpr const char* kEnumKeyValues = "ExRegistry in COrvRegistry::EnumKeyValues";
} // namespace

COrvRegistry::~COrvRegistry()
{
    for (HKEY& key : keys_) {
        if (key) RegCloseKey(key);
        key = nullptr;
    }
}

void COrvRegistry::Rethrow(const ExRegistry& error, const char* context) const
{
    // Taken before the log's own registry reads replace it.
    lastFailure_ = RegLastErrorText();
    LogError(error.GetCode(), context, context_ ? context_->hErrorModule : nullptr);
    throw error;
}

// Callers read the error text before this call, and it is assigned only after both log writes, so
// lastFailure_ tells of the failed operation and not of registry work done while logging.
void COrvRegistry::LogAndRethrow(std::string told, const char* code, const char* text, const ExRegistry& error,
                                 const char* context) const
{
    WriteErrorLog(code, text);
    LogError(error.GetCode(), context, context_ ? context_->hErrorModule : nullptr);
    lastFailure_ = std::move(told);
    throw error;
}

void COrvRegistry::Initialize()
{
    const char* path = s_names[REG_APP_KEY];
    for (HKEY& key : keys_) { // a second call starts afresh
        if (key) RegCloseKey(key);
        key = nullptr;
    }
    // Without the machine key the user key is not tried, and both entries of keys_ are left null.
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &keys_[0]) != ERROR_SUCCESS) {
        keys_[0] = nullptr;
        LogAndRethrow(RegLastErrorText(), "E_GEN_KEY_FAILED_OPEN", path, ExRegistry(E_GEN_KEY_FAILED_OPEN),
                      kInitialize);
    }
    DWORD disposition = 0;
    // The flush runs only when the key was made. If the flush is what failed, the key is open and
    // has to be closed below.
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &keys_[1],
                       &disposition) != ERROR_SUCCESS ||
        RegFlushKey(keys_[1]) != ERROR_SUCCESS) {
        std::string told = RegLastErrorText();
        if (keys_[1]) RegCloseKey(keys_[1]);
        keys_[1] = nullptr;
        LogAndRethrow(std::move(told), "E_GEN_KEY_FAILED_CREATE", path, ExRegistry(E_GEN_KEY_FAILED_CREATE),
                      kInitialize);
    }
}

HKEY COrvRegistry::GetKey(int index) const { return index == 0 || index == 1 ? keys_[index] : nullptr; }

// Returns the error code instead of raising, so that OpenSubKeyIfPresent can tell a missing key
// from other failures. A key opened with read false has no right to query values.
LONG COrvRegistry::Open(HKEY parent, const char* name, bool read, HKEY& key)
{
    key = nullptr;
    const LONG err = RegOpenKeyEx(parent, name, 0, read ? KEY_READ : KEY_WRITE, &key);
    if (err != ERROR_SUCCESS) key = nullptr;
    return err;
}

void COrvRegistry::FailOpen(const char* name) const
{
    LogAndRethrow(RegLastErrorText(), "E_GEN_KEY_FAILED_OPEN", name, ExRegistry(E_GEN_KEY_FAILED_OPEN), kOpenSubKey);
}

HKEY COrvRegistry::OpenSubKey(HKEY parent, const char* name, bool read)
{
    HKEY key = nullptr;
    if (Open(parent, name, read, key) != ERROR_SUCCESS) FailOpen(name);
    return key;
}

HKEY COrvRegistry::OpenSubKeyIfPresent(HKEY parent, const char* name, bool read)
{
    HKEY key = nullptr;
    const LONG err = Open(parent, name, read, key);
    // Only a missing key counts as absent; a refused access, for example, still raises.
    if (err == ERROR_FILE_NOT_FOUND) return nullptr;
    if (err != ERROR_SUCCESS) FailOpen(name);
    return key;
}

HKEY COrvRegistry::CreateSubKey(HKEY parent, const char* name)
{
    // A handle's rights bind only that handle: the parent is opened again
    // for writing, and the subkey made below that.
    HKEY writable = nullptr;
    HKEY key = nullptr;
    // A null subkey name opens the parent itself through a second handle, which is closed again
    // below whether or not the subkey could be made.
    LONG err = RegOpenKeyEx(parent, nullptr, 0, KEY_WRITE, &writable);
    if (err == ERROR_SUCCESS) {
        // A subkey that already exists is opened, not refused. The handle has write access only,
        // so reading its values takes another one from OpenSubKey.
        err = RegCreateKeyEx(writable, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
        RegCloseKey(writable);
    }
    // The key is written at once, as every change of the program's: a hive
    // that cannot take it fails here.
    if (err == ERROR_SUCCESS && (err = RegFlushKey(key)) != ERROR_SUCCESS) {
        RegCloseKey(key);
        key = nullptr;
    }
    if (err != ERROR_SUCCESS) {
        LogAndRethrow(RegLastErrorText(), "E_GEN_KEY_FAILED_CREATE", name, ExRegistry(E_GEN_KEY_FAILED_CREATE),
                      kCreateSubKey);
    }
    return key;
}

BOOL COrvRegistry::QueryValue(HKEY key, const char* name, DWORD& value)
{
    BYTE bytes[sizeof(DWORD)] = {};
    DWORD size = sizeof bytes;
    const LONG err = RegQueryValueEx(key, name, nullptr, nullptr, bytes, &size);
    // The caller's value is left unchanged here, so a default set beforehand survives. Data longer
    // than four bytes does not fit the buffer and raises below.
    if (err == ERROR_FILE_NOT_FOUND) return FALSE;
    if (err != ERROR_SUCCESS) Rethrow(ExRegistry(E_GEN_VALUE_QUERY_FAILED), kQueryValue);
    // A shorter value of another type reads as its bytes, zero-extended.
    value = DWORD{bytes[0]} | DWORD{bytes[1]} << 8 | DWORD{bytes[2]} << 16 | DWORD{bytes[3]} << 24;
    return TRUE;
}

BOOL COrvRegistry::QueryValue(HKEY key, const char* name, std::string& value)
{
    char buffer[c_stringBufferBytes] = {};
    DWORD size = sizeof buffer;
    DWORD type = REG_NONE;
    LONG err = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    // Only text is text: anything else would hand out raw bytes as a string.
    if (err == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ) {
        std::memset(buffer, 0, sizeof buffer);
        err = ERROR_INVALID_DATA;
    }
    // On failure the text becomes empty, also when FALSE is returned for a missing value; unlike
    // with the number overload, a default set beforehand is lost.
    if (err != ERROR_SUCCESS) buffer[0] = '\0';
    // Registry text can be stored without a terminator, so the last byte is forced to zero to keep
    // the assignment inside the buffer.
    buffer[sizeof buffer - 1] = '\0';
    value = buffer;
    if (err == ERROR_FILE_NOT_FOUND) return FALSE;
    if (err != ERROR_SUCCESS) Rethrow(ExRegistry(E_GEN_VALUE_QUERY_FAILED), kQueryValue);
    return TRUE;
}

void COrvRegistry::SetValue(HKEY key, const char* name, DWORD value)
{
    // Lowest byte first, as QueryValue puts them together again: 300 is written as 2C 01 00 00 and
    // read back as 44 + 256.
    const BYTE bytes[sizeof(DWORD)] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                                       static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
    if (RegSetValueEx(key, name, 0, REG_DWORD, bytes, sizeof bytes) != ERROR_SUCCESS || RegFlushKey(key) != ERROR_SUCCESS)
        Rethrow(ExRegistry(E_GEN_VALUE_SET_FAILED), kSetValue);
}

void COrvRegistry::SetValue(HKEY key, const char* name, const std::string& value)
{
    // The size includes the terminator: a text of three characters is written as four bytes.
    if (RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      static_cast<DWORD>(value.size() + 1)) != ERROR_SUCCESS ||
        RegFlushKey(key) != ERROR_SUCCESS)
        Rethrow(ExRegistry(E_GEN_VALUE_SET_FAILED), kSetValue);
}

void COrvRegistry::EnumKeyValues(HKEY key, std::vector<std::string>& names)
{
    for (DWORD index = 0;; ++index) {
        char name[c_valueNameBufferBytes];
        // Set anew on each pass because RegEnumValue replaces it with the length of the name,
        // without the terminator; that length is used to build the string. Names are appended to
        // what the caller passed in, and those already found stay there if a later one fails.
        DWORD size = sizeof name;
        const LONG err = RegEnumValue(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (err == ERROR_NO_MORE_ITEMS) return;
        if (err != ERROR_SUCCESS) Rethrow(ExRegistry(E_GEN_VALUE_QUERY_FAILED), kEnumKeyValues);
        names.emplace_back(name, size);
    }
}
