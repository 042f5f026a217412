/*
 * Wraps one open registry key in an owning object and turns the C-style calls into ones that fill
 * strings and vectors. A key is opened or created first, then read or changed, then closed;
 * closing matters after a change, because that is when pending writes of an opened key go to the
 * hive file. The typed queries share one raw read and then check the stored type, except the
 * binary one. The free functions at the end do a whole open, access and close for a single value.
 */
#include "platform/registry/RegKey.h"

#include <cstring>

namespace platform::registry {

RegKey& RegKey::operator=(RegKey&& other) noexcept
{
    // Without this test a self-move would close the key and leave the object empty.
    if (this != &other) {
        Close();
        key_ = other.Detach();
    }
    return *this;
}

LONG RegKey::Open(HKEY parent, const std::string& subKey, REGSAM access)
{
    // Closes the held key before `parent` is used, so `parent` must not be this object's own
    // handle. A failed open leaves `key_` null.
    Close();
    return RegOpenKeyEx(parent, subKey.c_str(), 0, access, &key_);
}

LONG RegKey::Create(HKEY parent, const std::string& subKey, REGSAM access, DWORD* disposition)
{
    Close();
    return RegCreateKeyEx(parent, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key_,
                          disposition);
}

LONG RegKey::Close()
{
    // `key_` is cleared before the call, so a second Close does nothing and returns success. For a
    // changed key the result can be a failed write of the hive.
    HKEY key = Detach();
    return key ? RegCloseKey(key) : ERROR_SUCCESS;
}

HKEY RegKey::Detach()
{
    HKEY key = key_;
    key_ = nullptr;
    return key;
}

namespace {
// Reads a value's raw bytes in two steps (size, then data), retrying when it
// grew in between.
LONG QueryRaw(HKEY key, const std::string& name, DWORD& type, std::string& bytes)
{
    for (;;) {
        DWORD size = 0;
        if (LONG err = RegQueryValueEx(key, name.c_str(), nullptr, &type, nullptr, &size)) return err;
        bytes.resize(size);
        LONG err = RegQueryValueEx(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size);
        // The value outgrew the buffer between the two calls, so both the size and the data are
        // asked for again.
        if (err == ERROR_MORE_DATA) continue;
        // The value may also have shrunk since the first call; this drops the unused tail.
        if (err == ERROR_SUCCESS) bytes.resize(size);
        return err;
    }
}
} // namespace

LONG RegKey::QueryString(const std::string& name, std::string& value) const
{
    DWORD type = 0;
    std::string bytes;
    if (LONG err = QueryRaw(key_, name, type, bytes)) return err;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
    // Stops at the first zero, which removes the terminator the query adds: 4 bytes "abc\0" become
    // "abc".
    value.assign(bytes.c_str());
    return ERROR_SUCCESS;
}

LONG RegKey::QueryDword(const std::string& name, DWORD& value) const
{
    DWORD type = 0;
    std::string bytes;
    if (LONG err = QueryRaw(key_, name, type, bytes)) return err;
    // A text "2" is not the number 2 (nor its bytes, 50).
    if (type != REG_DWORD) return ERROR_INVALID_DATA;
    if (bytes.size() > 4) return ERROR_MORE_DATA;
    DWORD v = 0;
    // Fewer than 4 bytes fill only the start of the zeroed `v`: on a little-endian machine 05 00
    // gives 5.
    std::memcpy(&v, bytes.data(), bytes.size());
    value = v;
    return ERROR_SUCCESS;
}

LONG RegKey::QueryBinary(const std::string& name, std::vector<std::uint8_t>& value) const
{
    DWORD type = 0;
    std::string bytes;
    if (LONG err = QueryRaw(key_, name, type, bytes)) return err;
    // Takes any type as it is, so a REG_SZ "ab" yields 3 bytes with its zero.
    value.assign(bytes.begin(), bytes.end());
    return ERROR_SUCCESS;
}

LONG RegKey::QueryMultiString(const std::string& name, std::vector<std::string>& value) const
{
    DWORD type = 0;
    std::string bytes;
    if (LONG err = QueryRaw(key_, name, type, bytes)) return err;
    if (type != REG_MULTI_SZ) return ERROR_INVALID_DATA;
    value.clear();
    // An empty text ends the list. For "a\0bc\0\0" `pos` goes 0, 2, 5 and stops at the final zero.
    // A last text without its zero is still read, since the string's own terminator bounds it.
    for (size_t pos = 0; pos < bytes.size() && bytes[pos] != '\0';) {
        value.emplace_back(bytes.c_str() + pos);
        pos += value.back().size() + 1;
    }
    return ERROR_SUCCESS;
}

LONG RegKey::QueryType(const std::string& name, DWORD& type, DWORD* size) const
{
    DWORD bytes = 0;
    LONG err = RegQueryValueEx(key_, name.c_str(), nullptr, &type, nullptr, &bytes);
    if (err == ERROR_SUCCESS && size) *size = bytes;
    return err;
}

LONG RegKey::SetString(const std::string& name, const std::string& value, DWORD type)
{
    // The size counts the terminator. For the string types the text is stored only up to its first
    // zero.
    return RegSetValueEx(key_, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>(value.size() + 1));
}

LONG RegKey::SetDword(const std::string& name, DWORD value)
{
    return RegSetValueEx(key_, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

LONG RegKey::SetBinary(const std::string& name, const std::vector<std::uint8_t>& value)
{
    // An empty vector may pass a null pointer, which is accepted because the size is 0.
    return RegSetValueEx(key_, name.c_str(), 0, REG_BINARY, value.data(), static_cast<DWORD>(value.size()));
}

LONG RegKey::SetMultiString(const std::string& name, const std::vector<std::string>& value)
{
    std::string bytes;
    for (const std::string& part : value) {
        if (part.empty() || part.find('\0') != std::string::npos)
            return ERROR_INVALID_PARAMETER; // an empty text would end the list
        bytes += part;
        bytes.push_back('\0');
    }
    // Closes the list: {"a", "bc"} becomes the 6 bytes "a\0bc\0\0", and an empty list a single
    // zero.
    bytes.push_back('\0');
    return RegSetValueEx(key_, name.c_str(), 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(bytes.data()),
                         static_cast<DWORD>(bytes.size()));
}

LONG RegKey::DeleteValue(const std::string& name) { return RegDeleteValue(key_, name.c_str()); }
// Refuses with ERROR_ACCESS_DENIED while the subkey has children; DeleteTree takes them along.
LONG RegKey::DeleteSubKey(const std::string& name) { return RegDeleteKey(key_, name.c_str()); }
LONG RegKey::DeleteTree(const std::string& name) { return RegDeleteTree(key_, name.c_str()); }

namespace {
// Collects names by index until ERROR_NO_MORE_ITEMS; `enumerate` is
// RegEnumKeyEx or RegEnumValue bound to the key.
template <class Enumerate>
LONG CollectNames(DWORD longest, std::vector<std::string>& names, Enumerate enumerate)
{
    names.clear();
    // `longest` excludes the terminator, so a longest name of 5 needs 6 bytes.
    std::string buffer(longest + 1, '\0');
    for (DWORD i = 0;;) {
        // Reset on each pass, because the call overwrites it with the length of the name it
        // returned.
        DWORD size = static_cast<DWORD>(buffer.size());
        LONG err = enumerate(i, buffer.data(), &size);
        if (err == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
        if (err == ERROR_MORE_DATA) { // a longer name came in meanwhile
            // Here `size` already includes room for the zero. `i` stays put, so the same entry is
            // fetched again.
            buffer.resize(size);
            continue;
        }
        if (err) return err;
        names.emplace_back(buffer.data(), size);
        ++i;
    }
}
} // namespace

LONG RegKey::SubKeyNames(std::vector<std::string>& names) const
{
    DWORD longest = 0;
    // Needs KEY_QUERY_VALUE, while the enumeration below needs KEY_ENUMERATE_SUB_KEYS, so the key
    // must be open with both rights.
    if (LONG err = RegQueryInfoKey(key_, nullptr, nullptr, nullptr, nullptr, &longest, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr))
        return err;
    return CollectNames(longest, names, [this](DWORD i, char* name, DWORD* size) {
        return RegEnumKeyEx(key_, i, name, size, nullptr, nullptr, nullptr, nullptr);
    });
}

LONG RegKey::ValueNames(std::vector<std::string>& names) const
{
    DWORD longest = 0;
    if (LONG err = RegQueryInfoKey(key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longest,
                                   nullptr, nullptr, nullptr))
        return err;
    return CollectNames(longest, names, [this](DWORD i, char* name, DWORD* size) {
        return RegEnumValue(key_, i, name, size, nullptr, nullptr, nullptr, nullptr);
    });
}

LONG RegGetString(HKEY root, const std::string& subKey, const std::string& name, std::string& value)
{
    RegKey key;
    if (LONG err = key.Open(root, subKey, KEY_QUERY_VALUE)) return err;
    // On failure `value` keeps what the caller put there, so it can be preset with a default.
    return key.QueryString(name, value);
}

LONG RegGetDword(HKEY root, const std::string& subKey, const std::string& name, DWORD& value)
{
    RegKey key;
    if (LONG err = key.Open(root, subKey, KEY_QUERY_VALUE)) return err;
    return key.QueryDword(name, value);
}

LONG RegPutString(HKEY root, const std::string& subKey, const std::string& name, const std::string& value)
{
    RegKey key;
    if (LONG err = key.Create(root, subKey, KEY_SET_VALUE)) return err;
    LONG err = key.SetString(name, value);
    // Closed explicitly because the write happens here and its error would otherwise be lost. An
    // error from setting the value takes precedence.
    LONG closed = key.Close();
    return err ? err : closed;
}

LONG RegPutDword(HKEY root, const std::string& subKey, const std::string& name, DWORD value)
{
    RegKey key;
    if (LONG err = key.Create(root, subKey, KEY_SET_VALUE)) return err;
    LONG err = key.SetDword(name, value);
    LONG closed = key.Close();
    return err ? err : closed;
}

bool RegKeyExists(HKEY root, const std::string& subKey)
{
    RegKey key;
    // Any failure to open counts as absent, not only a missing key.
    return key.Open(root, subKey, KEY_QUERY_VALUE) == ERROR_SUCCESS;
}

} // namespace platform::registry
