// The Win32-shaped registry functions over the hive stores.
#include "platform/registry/Registry.h"

#include "platform/registry/Hive.h"
#include "platform/sys/UserFolders.h"

#include "HiveStore.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

// An open key: the hive file it lives in (fixed when opened), its path from
// the hive's root, the rights it was opened with, and whether changes were
// made through it (closing it writes them).
struct RegKeyHandle {
    std::string hivePath;
    std::vector<std::string> path;
    REGSAM access = 0;
    bool changed = false;
};

namespace platform::registry {

const std::string& LastRegistryErrorText();

namespace {

std::mutex handlesMutex;
std::set<const RegKeyHandle*>& LiveHandles()
{
    static std::set<const RegKeyHandle*> handles;
    return handles;
}

LONG Fail(DWORD err, std::string text = {})
{
    if (text.empty()) text = sys::Win32ErrorText(err);
    SetLastRegistryError(std::move(text));
    return static_cast<LONG>(err);
}

LONG Ok()
{
    SetLastRegistryError({});
    return ERROR_SUCCESS;
}

// Ends a call that went to a hive store: the store has told the details of
// file failures; other failures get the error's own text.
LONG Finish(DWORD err)
{
    if (err == ERROR_SUCCESS) return Ok();
    if (LastRegistryErrorText().empty()) return Fail(err);
    return static_cast<LONG>(err);
}

// Resolves a handle (predefined or opened) into a key location.
bool Resolve(HKEY key, RegKeyHandle& out)
{
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT) {
        out.hivePath = HiveFilePath(Hive::Machine);
        out.path =
            key == HKEY_CLASSES_ROOT ? std::vector<std::string>{"Software", "Classes"} : std::vector<std::string>{};
        out.access = KEY_ALL_ACCESS;
        return true;
    }
    if (key == HKEY_CURRENT_USER) {
        out.hivePath = HiveFilePath(Hive::User);
        out.path.clear();
        out.access = KEY_ALL_ACCESS;
        return true;
    }
    std::lock_guard lock(handlesMutex);
    if (!key || !LiveHandles().count(key)) return false;
    out = *key;
    return true;
}

// Splits "A\B\C" into names; empty names (doubled or leading "\") are invalid.
bool SplitPath(const char* subKey, std::vector<std::string>& names)
{
    names.clear();
    if (!subKey || !*subKey) return true;
    std::string_view rest(subKey);
    while (!rest.empty()) {
        size_t slash = rest.find('\\');
        std::string_view name = rest.substr(0, slash);
        if (name.empty() || name.size() > 255) return false;
        for (char c : name)
            if (static_cast<unsigned char>(c) < 0x20) return false;
        names.emplace_back(name);
        if (slash == std::string_view::npos) break;
        rest = rest.substr(slash + 1);
        if (rest.empty()) break; // a trailing "\" is tolerated
    }
    return true;
}

const RegNode* Find(const RegNode& root, const std::vector<std::string>& path)
{
    const RegNode* node = &root;
    for (const std::string& name : path) {
        node = node->Child(name);
        if (!node) return nullptr;
    }
    return node;
}

// Runs a read on the key of `key`; a key that has gone is ERROR_KEY_DELETED
// for opened handles and an empty key for the predefined roots.
LONG ReadKey(HKEY key, REGSAM need, const std::function<DWORD(const RegNode&)>& read)
{
    RegKeyHandle h;
    if (!Resolve(key, h)) return Fail(ERROR_INVALID_HANDLE);
    if ((h.access & need) != need)
        return Fail(ERROR_ACCESS_DENIED, "the key was not opened with the right for this operation");
    bool predefined = h.path.empty() || key == HKEY_CLASSES_ROOT;
    SetLastRegistryError({});
    DWORD err = HiveStore::For(h.hivePath).Read([&](const RegNode& root) -> DWORD {
        const RegNode* node = Find(root, h.path);
        if (!node) {
            if (predefined) {
                static const RegNode empty;
                return read(empty);
            }
            return ERROR_KEY_DELETED;
        }
        return read(*node);
    });
    return Finish(err);
}

std::atomic<int> batchDepth{0};

bool IsPredefined(HKEY key)
{
    return key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER || key == HKEY_CLASSES_ROOT;
}

// Writes the pending changes of a hive unless a batch holds them back.
DWORD WriteUnlessBatched(const std::string& hivePath)
{
    return batchDepth.load() > 0 ? ERROR_SUCCESS : HiveStore::For(hivePath).Flush();
}

// Lists the changes one call makes to the key of a handle: `node` is the key
// as it is (null for a predefined root's key that does not exist yet), `path`
// its names from the hive's root.
using ChangePlan =
    std::function<DWORD(const RegNode* node, const std::vector<std::string>& path, std::vector<HiveChange>& changes)>;

// Who writes a change: the key it was made through (at once for a
// predefined root, which is never closed; when closed for an opened key), or
// the handle RegCreateKeyEx makes for the key it creates.
enum class WrittenBy { ThisKey, NewKey };

// Makes a change on the key of `key`; see WrittenBy for when it is written.
LONG ChangeKey(HKEY key, REGSAM need, const ChangePlan& plan, WrittenBy writer = WrittenBy::ThisKey)
{
    RegKeyHandle h;
    if (!Resolve(key, h)) return Fail(ERROR_INVALID_HANDLE);
    if ((h.access & need) == 0)
        return Fail(ERROR_ACCESS_DENIED, "the key was not opened with the right for this operation");
    bool predefined = h.path.empty() || key == HKEY_CLASSES_ROOT;
    bool changed = false;
    SetLastRegistryError({});
    DWORD err = HiveStore::For(h.hivePath).Change([&](const RegNode& root, std::vector<HiveChange>& changes) -> DWORD {
        const RegNode* node = Find(root, h.path);
        if (!node && !predefined) return ERROR_KEY_DELETED;
        DWORD result = plan(node, h.path, changes);
        changed = !changes.empty();
        return result;
    });
    if (err == ERROR_SUCCESS && changed && writer == WrittenBy::ThisKey) {
        if (IsPredefined(key)) {
            err = WriteUnlessBatched(h.hivePath);
        } else {
            std::lock_guard lock(handlesMutex);
            if (LiveHandles().count(key)) key->changed = true;
        }
    }
    return Finish(err);
}

HiveChange MakeChange(HiveChange::Kind kind, std::vector<std::string> path, RegValue value = {})
{
    return HiveChange{kind, std::move(path), std::move(value)};
}

std::vector<std::string> Below(std::vector<std::string> path, const std::vector<std::string>& names)
{
    path.insert(path.end(), names.begin(), names.end());
    return path;
}

HKEY NewHandle(const RegKeyHandle& parent, const std::vector<std::string>& names, REGSAM access)
{
    auto* h = new RegKeyHandle{parent.hivePath, parent.path, access};
    h->path.insert(h->path.end(), names.begin(), names.end());
    std::lock_guard lock(handlesMutex);
    LiveHandles().insert(h);
    return h;
}

// Normalises value data as the hive keeps it (see RegValue).
bool NormaliseData(DWORD type, const BYTE* data, DWORD size, std::string& out)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    if (size && !data) return false;
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        out.assign(bytes ? bytes : "", size);
        out.resize(std::strlen(out.c_str()));
        return true;
    }
    if (type == REG_MULTI_SZ) {
        out.clear();
        std::string_view all(bytes ? bytes : "", size);
        size_t pos = 0;
        while (pos < all.size()) {
            size_t zero = all.find('\0', pos);
            std::string_view part =
                all.substr(pos, zero == std::string_view::npos ? std::string_view::npos : zero - pos);
            if (part.empty()) break;
            out.append(part);
            out.push_back('\0');
            if (zero == std::string_view::npos) break;
            pos = zero + 1;
        }
        out.push_back('\0');
        return true;
    }
    out.assign(bytes ? bytes : "", size);
    return true;
}

// The bytes a query returns: strings with their terminating zero.
std::string QueryBytes(const RegValue& v)
{
    std::string bytes = v.data;
    if (v.type == REG_SZ || v.type == REG_EXPAND_SZ) bytes.push_back('\0');
    return bytes;
}

// Copies data into a caller's buffer with the Win32 size protocol.
DWORD CopyOut(const std::string& bytes, BYTE* data, DWORD* size)
{
    if (!size) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    DWORD needed = static_cast<DWORD>(bytes.size());
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data) std::memcpy(data, bytes.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

// Copies a name into a caller's buffer: size in with room for the zero, length out.
DWORD CopyName(const std::string& name, char* buffer, DWORD* size)
{
    if (!buffer || !size) return ERROR_INVALID_PARAMETER;
    if (*size < name.size() + 1) {
        *size = static_cast<DWORD>(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

} // namespace

std::string HiveFilePath(Hive hive)
{
    const char* dir = std::getenv("BEACON_REGISTRY_DIR");
    if (dir && *dir) return std::string(dir) + (hive == Hive::Machine ? "/Machine.reg" : "/User.reg");
    // Without a home folder there is no hive to open: its failure is reported
    // instead of a file appearing in whatever folder the program started from.
    if (hive == Hive::Machine) {
        const std::string root = sys::InstallationRoot();
        return root.empty() ? std::string() : root + "/Registry/Machine.reg";
    }
    const std::string config = sys::ConfigFolder();
    return config.empty() ? std::string() : config + "/beacon/User.reg";
}

std::string HiveDamage::Text() const
{
    return "registry file " + path + " is damaged at line " + std::to_string(line) + " (" + what + ")";
}

bool FindHiveDamage(Hive hive, HiveDamage& damage) { return HiveStore::For(HiveFilePath(hive)).FindDamage(damage); }

std::string DamagedHiveCopyName(Hive hive) { return FreeDamagedCopyName(HiveFilePath(hive)); }

std::string KeptDamagedHiveCopyName(Hive hive)
{
    const std::string path = HiveFilePath(hive);
    const std::string free = FreeDamagedCopyName(path);
    const std::string base = path + ".damaged";
    // Named in turn: ".damaged", then ".damaged-2", "-3", ...
    if (free == base) return {};
    const int next = free.size() > base.size() ? std::atoi(free.c_str() + base.size() + 1) : 2;
    return next <= 2 ? base : base + "-" + std::to_string(next - 1);
}

LONG SetDamagedHiveAside(Hive hive, std::string& keptAs)
{
    std::string why;
    SetLastRegistryError({});
    const DWORD err = HiveStore::For(HiveFilePath(hive)).SetAside(keptAs, why);
    return err ? Fail(err, why) : Ok();
}

} // namespace platform::registry

using namespace platform::registry;

LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD, REGSAM access, PHKEY result)
{
    if (!result) return Fail(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    RegKeyHandle parent;
    if (!Resolve(key, parent)) return Fail(ERROR_INVALID_HANDLE);
    std::vector<std::string> names;
    if (!SplitPath(subKey, names))
        return Fail(ERROR_INVALID_PARAMETER, std::string("invalid key path \"") + subKey + "\"");
    std::vector<std::string> full = parent.path;
    full.insert(full.end(), names.begin(), names.end());
    bool isRoot = full.empty() || (key == HKEY_CLASSES_ROOT && names.empty());
    SetLastRegistryError({});
    DWORD err = HiveStore::For(parent.hivePath).Read([&](const RegNode& root) -> DWORD {
        return isRoot || Find(root, full) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    if (err) return Finish(err);
    *result = NewHandle(parent, names, access);
    return Ok();
}

LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD, const char*, DWORD, REGSAM access, const void*, PHKEY result,
                    DWORD* disposition)
{
    if (!result) return Fail(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    std::vector<std::string> names;
    if (!SplitPath(subKey, names))
        return Fail(ERROR_INVALID_PARAMETER, std::string("invalid key path \"") + (subKey ? subKey : "") + "\"");
    bool created = false;
    LONG err = ChangeKey(
        key, KEY_CREATE_SUB_KEY | KEY_SET_VALUE | DELETE_ACCESS,
        [&](const RegNode* node, const std::vector<std::string>& path, std::vector<HiveChange>& changes) -> DWORD {
            for (const std::string& name : names) node = node ? node->Child(name) : nullptr;
            created = node == nullptr;
            if (created) changes.push_back(MakeChange(HiveChange::Kind::CreateKey, Below(path, names)));
            return ERROR_SUCCESS;
        },
        WrittenBy::NewKey);
    if (err) return err;
    RegKeyHandle parent;
    Resolve(key, parent);
    *result = NewHandle(parent, names, access);
    (*result)->changed = created; // the new key is written when this handle closes
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return Ok();
}

LONG RegCloseKey(HKEY key)
{
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER || key == HKEY_CLASSES_ROOT) return Ok();
    {
        std::lock_guard lock(handlesMutex);
        if (!key || LiveHandles().erase(key) == 0) return Fail(ERROR_INVALID_HANDLE);
    }
    // Closing a key that was changed writes every pending change of its hive,
    // those made through other handles too, in the order they were made: of
    // a key opened many times, the first changed handle closed writes, and
    // closing one that only read writes nothing.
    std::string hivePath = std::move(key->hivePath);
    bool changed = key->changed;
    delete key;
    SetLastRegistryError({});
    return Finish(changed ? WriteUnlessBatched(hivePath) : ERROR_SUCCESS);
}

LONG RegQueryValueEx(HKEY key, const char* valueName, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize)
{
    std::string name = valueName ? valueName : "";
    return ReadKey(key, KEY_QUERY_VALUE, [&](const RegNode& node) -> DWORD {
        const RegValue* v = node.Value(name);
        if (!v) return ERROR_FILE_NOT_FOUND;
        if (type) *type = v->type;
        return CopyOut(QueryBytes(*v), data, dataSize);
    });
}

LONG RegSetValueEx(HKEY key, const char* valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
    std::string bytes;
    if (!NormaliseData(type, data, dataSize, bytes)) return Fail(ERROR_INVALID_PARAMETER);
    std::string name = valueName ? valueName : "";
    return ChangeKey(key, KEY_SET_VALUE,
                     [&](const RegNode*, const std::vector<std::string>& path, std::vector<HiveChange>& changes) {
                         changes.push_back(MakeChange(HiveChange::Kind::SetValue, path, RegValue{name, type, bytes}));
                         return DWORD{ERROR_SUCCESS};
                     });
}

LONG RegDeleteValue(HKEY key, const char* valueName)
{
    std::string name = valueName ? valueName : "";
    return ChangeKey(
        key, KEY_SET_VALUE,
        [&](const RegNode* node, const std::vector<std::string>& path, std::vector<HiveChange>& changes) -> DWORD {
            if (!node || !node->Value(name)) return ERROR_FILE_NOT_FOUND;
            changes.push_back(MakeChange(HiveChange::Kind::DeleteValue, path, RegValue{name, REG_NONE, {}}));
            return ERROR_SUCCESS;
        });
}

namespace {
LONG DeleteKeyImpl(HKEY key, const char* subKey, bool tree)
{
    std::vector<std::string> names;
    if (!SplitPath(subKey, names)) return Fail(ERROR_INVALID_PARAMETER);
    if (names.empty() && !tree) return Fail(ERROR_INVALID_PARAMETER, "no key named to delete");
    using Kind = HiveChange::Kind;
    return ChangeKey(
        key, KEY_SET_VALUE | KEY_CREATE_SUB_KEY | DELETE_ACCESS,
        [&](const RegNode* node, const std::vector<std::string>& path, std::vector<HiveChange>& changes) -> DWORD {
            if (names.empty()) {
                if (node) changes.push_back(MakeChange(Kind::EmptyKey, path));
                return ERROR_SUCCESS;
            }
            for (const std::string& name : names) node = node ? node->Child(name) : nullptr;
            if (!node) return ERROR_FILE_NOT_FOUND;
            if (!tree && !node->children.empty()) return ERROR_ACCESS_DENIED;
            changes.push_back(MakeChange(tree ? Kind::DeleteTree : Kind::DeleteKey, Below(path, names)));
            return ERROR_SUCCESS;
        });
}
} // namespace

LONG RegDeleteKey(HKEY key, const char* subKey) { return DeleteKeyImpl(key, subKey, false); }
LONG RegDeleteTree(HKEY key, const char* subKey) { return DeleteKeyImpl(key, subKey, true); }

LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, char* keyClass, DWORD* classSize,
                  FILETIME* lastWriteTime)
{
    return ReadKey(key, KEY_ENUMERATE_SUB_KEYS, [&](const RegNode& node) -> DWORD {
        if (index >= node.children.size()) return ERROR_NO_MORE_ITEMS;
        if (DWORD err = CopyName(node.children[index]->name, name, nameSize)) return err;
        if (keyClass && classSize && *classSize) keyClass[0] = '\0';
        if (classSize) *classSize = 0;
        if (lastWriteTime) *lastWriteTime = FILETIME{0, 0};
        return ERROR_SUCCESS;
    });
}

LONG RegEnumValue(HKEY key, DWORD index, char* valueName, DWORD* valueNameSize, DWORD*, DWORD* type, BYTE* data,
                  DWORD* dataSize)
{
    return ReadKey(key, KEY_QUERY_VALUE, [&](const RegNode& node) -> DWORD {
        if (index >= node.values.size()) return ERROR_NO_MORE_ITEMS;
        const RegValue& v = node.values[index];
        if (DWORD err = CopyName(v.name, valueName, valueNameSize)) return err;
        if (type) *type = v.type;
        return CopyOut(QueryBytes(v), data, dataSize);
    });
}

LONG RegQueryInfoKey(HKEY key, char* keyClass, DWORD* classSize, DWORD*, DWORD* subKeys, DWORD* maxSubKeyLen,
                     DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen, DWORD* maxValueLen,
                     DWORD* securityDescriptorSize, FILETIME* lastWriteTime)
{
    return ReadKey(key, KEY_QUERY_VALUE, [&](const RegNode& node) -> DWORD {
        DWORD longestKey = 0, longestName = 0, longestData = 0;
        for (const auto& c : node.children)
            longestKey = std::max<DWORD>(longestKey, static_cast<DWORD>(c->name.size()));
        for (const RegValue& v : node.values) {
            longestName = std::max<DWORD>(longestName, static_cast<DWORD>(v.name.size()));
            longestData = std::max<DWORD>(longestData, static_cast<DWORD>(QueryBytes(v).size()));
        }
        if (keyClass && classSize && *classSize) keyClass[0] = '\0';
        if (classSize) *classSize = 0;
        if (subKeys) *subKeys = static_cast<DWORD>(node.children.size());
        if (maxSubKeyLen) *maxSubKeyLen = longestKey;
        if (maxClassLen) *maxClassLen = 0;
        if (values) *values = static_cast<DWORD>(node.values.size());
        if (maxValueNameLen) *maxValueNameLen = longestName;
        if (maxValueLen) *maxValueLen = longestData;
        if (securityDescriptorSize) *securityDescriptorSize = 0;
        if (lastWriteTime) *lastWriteTime = FILETIME{0, 0};
        return ERROR_SUCCESS;
    });
}

LONG RegFlushKey(HKEY key)
{
    RegKeyHandle h;
    if (!Resolve(key, h)) return Fail(ERROR_INVALID_HANDLE);
    SetLastRegistryError({});
    return Finish(HiveStore::For(h.hivePath).Flush());
}

LONG RegFlushAll()
{
    std::string why;
    DWORD err = HiveStore::FlushAll(why);
    if (err == ERROR_SUCCESS) return Ok();
    return Fail(err, why);
}

void RegBeginBatch() { ++batchDepth; }

LONG RegEndBatch()
{
    int depth = batchDepth.load();
    do {
        if (depth <= 0) return Fail(ERROR_INVALID_FUNCTION, "no registry batch is open");
    } while (!batchDepth.compare_exchange_weak(depth, depth - 1));
    return depth == 1 ? RegFlushAll() : Ok();
}

const std::string& RegLastErrorText() { return LastRegistryErrorText(); }
