/*
 * Turns class identifiers into live objects. Creation first looks for a creator registered in the
 * process; failing that, the registry gives the path of a server library, which is loaded and
 * asked through its DllGetClassObject export for a class factory. ProgID lookups read the same
 * registry tree. The creator table and the table of loaded libraries share one mutex, held for
 * table work and loading but released before a creator or server entry point runs.
 */
#include "platform/com/Activation.h"

#include "platform/registry/RegKey.h"
#include "platform/sys/Library.h"
#include "platform/sys/Utf.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

using platform::registry::RegKey;

namespace platform::com {

namespace {

// A function-local static is built on first use, so static initialisers in other source files can
// register classes before this file's own globals would be ready.
std::mutex& ActivationMutex()
{
    static std::mutex m;
    return m;
}

std::map<CLSID, BuiltinCreator>& Builtins()
{
    static std::map<CLSID, BuiltinCreator> classes;
    return classes;
}

// Server libraries stay loaded for the life of the process, once each.
std::map<std::string, std::unique_ptr<sys::Library>>& Servers()
{
    static std::map<std::string, std::unique_ptr<sys::Library>> servers;
    return servers;
}

HRESULT LoadServer(const std::string& path, DllGetClassObjectFn& entry)
{
    std::lock_guard lock(ActivationMutex());
    auto& slot = Servers()[path];
    if (!slot) {
        auto library = std::make_unique<sys::Library>();
        if (DWORD err = library->Load(path)) {
            // Drops the empty slot that operator[] made, so the table lists loaded libraries
            // alone. The reference `slot` is dead from here on.
            Servers().erase(path);
            return HRESULT_FROM_WIN32(err);
        }
        slot = std::move(library);
    }
    entry = slot->Function<DllGetClassObjectFn>("DllGetClassObject");
    return entry ? S_OK : CO_E_ERRORINDLL;
}

} // namespace

HRESULT ServerPathOf(REFCLSID clsid, std::string& path)
{
    RegKey key;
    if (key.Open(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(clsid) + "\\InprocServer32", KEY_QUERY_VALUE) !=
        ERROR_SUCCESS)
        return REGDB_E_CLASSNOTREG;
    if (key.QueryString("", path) != ERROR_SUCCESS || path.empty()) return REGDB_E_CLASSNOTREG;
    return S_OK;
}

HRESULT ClsidFromProgId(const std::string& progId, CLSID& clsid)
{
    std::string name = progId;
    // Follow CurVer to the current versioned ProgID (a few steps at most).
    for (int step = 0; step < 4; ++step) {
        std::string next;
        // A missing, empty or dangling CurVer ends the walk with the last good name. If "App.Doc"
        // has CurVer "App.Doc.2" and that key exists, the CLSID is read from "App.Doc.2". The step
        // limit also ends a cycle of CurVer entries.
        if (platform::registry::RegGetString(HKEY_CLASSES_ROOT, name + "\\CurVer", "", next) != ERROR_SUCCESS ||
            next.empty() || platform::registry::RegKeyExists(HKEY_CLASSES_ROOT, next) == false)
            break;
        name = next;
    }
    std::string text;
    if (name.empty() ||
        platform::registry::RegGetString(HKEY_CLASSES_ROOT, name + "\\CLSID", "", text) != ERROR_SUCCESS)
        return CO_E_CLASSSTRING;
    auto g = ParseGuid(text);
    if (!g) return CO_E_CLASSSTRING;
    clsid = *g;
    return S_OK;
}

HRESULT ProgIdFromClsid(REFCLSID clsid, std::string& progId)
{
    if (platform::registry::RegGetString(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(clsid) + "\\ProgID", "", progId) !=
        ERROR_SUCCESS)
        return REGDB_E_CLASSNOTREG;
    return S_OK;
}

void RegisterBuiltinClass(REFCLSID clsid, BuiltinCreator create)
{
    std::lock_guard lock(ActivationMutex());
    // Registering the same class again replaces its creator.
    Builtins()[clsid] = create;
}

} // namespace platform::com

using namespace platform::com;

HRESULT CoGetClassObject(REFCLSID clsid, DWORD, void*, REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    std::string path;
    HRESULT hr = ServerPathOf(clsid, path);
    if (FAILED(hr)) return hr;
    DllGetClassObjectFn entry = nullptr;
    hr = LoadServer(path, entry);
    if (FAILED(hr)) return hr;
    return entry(clsid, iid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    BuiltinCreator builtin = nullptr;
    {
        // Only the lookup is locked: the mutex is not recursive, and a creator may itself create
        // objects or register classes.
        std::lock_guard lock(ActivationMutex());
        auto it = Builtins().find(clsid);
        if (it != Builtins().end()) builtin = it->second;
    }
    if (builtin) return builtin(outer, iid, object);
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    hr = factory->CreateInstance(outer, iid, object);
    // The factory is released whether or not creation succeeded; the library stays loaded through
    // Servers().
    factory->Release();
    return hr;
}

HRESULT CoInitialize(void*) { return S_OK; }
HRESULT CoInitializeEx(void*, DWORD) { return S_OK; }
void CoUninitialize() {}
HRESULT OleInitialize(void*) { return S_OK; }
void OleUninitialize() {}
HRESULT OleRun(IUnknown*) { return S_OK; }

// A zero size becomes one byte, so a null result can only mean failure; in the realloc below it
// also keeps a zero size from freeing the block.
void* CoTaskMemAlloc(std::size_t size) { return std::malloc(size ? size : 1); }
void* CoTaskMemRealloc(void* block, std::size_t size) { return std::realloc(block, size ? size : 1); }
void CoTaskMemFree(void* block) { std::free(block); }

// The caller owns the result and frees it with CoTaskMemFree.
OLECHAR* CoTaskMemString(std::string_view utf8)
{
    const std::u16string wide = platform::sys::Utf8ToUtf16(utf8);
    auto* out = static_cast<OLECHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
    if (!out) return nullptr;
    std::copy(wide.begin(), wide.end(), out);
    out[wide.size()] = 0;
    return out;
}
