#pragma once
// A registry key that closes itself, with typed reads and writes. Every call
// returns the Windows error number of the underlying Reg* function.
//
//   platform::registry::RegKey key;
//   if (key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\Beacon\\CurrentVersion\\Database") == ERROR_SUCCESS) {
//       std::string path;
//       LONG err = key.QueryString("Path", path);   // ERROR_FILE_NOT_FOUND when missing
//   }
#include "platform/registry/Registry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::registry {

class RegKey {
public:
    RegKey() = default;
    // Takes ownership of an open handle.
    explicit RegKey(HKEY key) : key_(key) {}
    ~RegKey() { Close(); }
    RegKey(RegKey&& other) noexcept : key_(other.Detach()) {}
    RegKey& operator=(RegKey&& other) noexcept;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    LONG Open(HKEY parent, const std::string& subKey, REGSAM access = KEY_READ);
    LONG Create(HKEY parent, const std::string& subKey, REGSAM access = KEY_ALL_ACCESS, DWORD* disposition = nullptr);
    // Closing writes the hive's pending changes (see Registry.h); the result
    // tells whether they were written.
    LONG Close();
    HKEY Handle() const { return key_; }
    HKEY Detach();
    bool IsOpen() const { return key_ != nullptr; }

    // REG_SZ or REG_EXPAND_SZ (unexpanded); another type is ERROR_INVALID_DATA.
    LONG QueryString(const std::string& name, std::string& value) const;
    // REG_DWORD (up to 4 bytes); a value of another type is not a number:
    // ERROR_INVALID_DATA, `value` untouched.
    LONG QueryDword(const std::string& name, DWORD& value) const;
    LONG QueryBinary(const std::string& name, std::vector<std::uint8_t>& value) const;
    LONG QueryMultiString(const std::string& name, std::vector<std::string>& value) const;
    // Type and size of a value.
    LONG QueryType(const std::string& name, DWORD& type, DWORD* size = nullptr) const;

    LONG SetString(const std::string& name, const std::string& value, DWORD type = REG_SZ);
    LONG SetDword(const std::string& name, DWORD value);
    LONG SetBinary(const std::string& name, const std::vector<std::uint8_t>& value);
    LONG SetMultiString(const std::string& name, const std::vector<std::string>& value);
    LONG DeleteValue(const std::string& name);

    LONG DeleteSubKey(const std::string& name);
    LONG DeleteTree(const std::string& name);
    // Names in enumeration order.
    LONG SubKeyNames(std::vector<std::string>& names) const;
    LONG ValueNames(std::vector<std::string>& names) const;

private:
    HKEY key_ = nullptr;
};

// One-call reads of a value below a root: open, read, close.
LONG RegGetString(HKEY root, const std::string& subKey, const std::string& name, std::string& value);
LONG RegGetDword(HKEY root, const std::string& subKey, const std::string& name, DWORD& value);
// One-call writes: create the key as needed, write, close (which writes the
// hive outside a batch); the first failure is returned.
LONG RegPutString(HKEY root, const std::string& subKey, const std::string& name, const std::string& value);
LONG RegPutDword(HKEY root, const std::string& subKey, const std::string& name, DWORD value);
// Whether a key exists.
bool RegKeyExists(HKEY root, const std::string& subKey);

} // namespace platform::registry
