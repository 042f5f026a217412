/*
 * Keeps component categories in the registry and answers queries about them. A category is a key
 * holding one description per language; a class joins it through a subkey named by the category's
 * GUID, under either its implemented or its required list. Registration edits these keys, while
 * the enumerations read them into a vector first and hand that to an enumerator, so later registry
 * changes do not show in it. The free functions at the end offer the same operations without
 * needing an interface pointer.
 */
#include "platform/com/Categories.h"

#include "platform/com/Activation.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/Utf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace platform::com {

namespace {

using registry::RegKey;

const char* const kCategories = "Component Categories";
const char* const kImplemented = "Implemented Categories";
const char* const kRequired = "Required Categories";
// As a count this means "do not test", which differs from 0: a required count of 0 turns away each
// class that requires something, while kAny lets it through.
constexpr ULONG kAny = static_cast<ULONG>(-1);

HRESULT FromRegistry(LONG err) { return err == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(err)); }

// The name of the registry value that holds a description: lower-case hexadecimal without prefix
// or padding, so 0x0409 gives "409". Reading and writing must both use this form.
std::string LcidName(LCID lcid)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(lcid));
    return text;
}

std::string ClassKey(REFCLSID clsid, const char* list) { return "CLSID\\" + GuidToString(clsid) + "\\" + list; }

// The categories a class lists under `list` (a missing list is empty).
std::vector<CATID> CategoriesOf(REFCLSID clsid, const char* list)
{
    std::vector<CATID> catids;
    RegKey key;
    std::vector<std::string> names;
    if (key.Open(HKEY_CLASSES_ROOT, ClassKey(clsid, list)) == ERROR_SUCCESS && key.SubKeyNames(names) == ERROR_SUCCESS)
        for (const std::string& name : names)
            if (auto g = ParseGuid(name)) catids.push_back(*g);
    return catids;
}

bool Contains(const std::vector<CATID>& set, REFCATID catid)
{
    return std::find(set.begin(), set.end(), catid) != set.end();
}

bool Matches(REFCLSID clsid, ULONG implementedCount, const CATID* implemented, ULONG requiredCount,
             const CATID* required)
{
    // The two tests run in opposite directions: this one looks for the caller's categories in the
    // class's list, the next looks for the class's needs in the caller's list. For example, a
    // class requiring A and B fails when the caller supplies only A.
    if (implementedCount != kAny) {
        std::vector<CATID> has = CategoriesOf(clsid, kImplemented);
        for (ULONG i = 0; i < implementedCount; ++i)
            if (!Contains(has, implemented[i])) return false;
    }
    if (requiredCount != kAny) {
        std::vector<CATID> given(required, required + requiredCount);
        for (const CATID& needed : CategoriesOf(clsid, kRequired))
            if (!Contains(given, needed)) return false;
    }
    return true;
}

// Adds or removes entries one at a time and stops at the first error; entries already changed stay
// changed. A null array is accepted when the count is 0.
HRESULT ChangeClassCategories(REFCLSID clsid, const char* list, ULONG count, const CATID* catids, bool add)
{
    if (count && !catids) return E_POINTER;
    for (ULONG i = 0; i < count; ++i) {
        std::string path = ClassKey(clsid, list) + "\\" + GuidToString(catids[i]);
        if (add) {
            // The key's existence is the whole record; no value is written.
            RegKey key;
            if (LONG err = key.Create(HKEY_CLASSES_ROOT, path)) return FromRegistry(err);
        } else {
            LONG err = RegDeleteTree(HKEY_CLASSES_ROOT, path.c_str());
            // An entry that is already gone counts as removed, so unregistering twice succeeds.
            if (err != ERROR_SUCCESS && err != ERROR_FILE_NOT_FOUND) return FromRegistry(err);
        }
    }
    if (!add) {
        // An empty list goes too.
        RegKey key;
        // The list key is deleted only when it has no subkeys left, since other categories may
        // still be recorded there. Failing to tidy up does not change the result, because the
        // requested entries are already gone.
        DWORD subKeys = 0;
        if (key.Open(HKEY_CLASSES_ROOT, ClassKey(clsid, list)) == ERROR_SUCCESS &&
            RegQueryInfoKey(key.Handle(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
            subKeys == 0) {
            // Closes our own handle before the key it refers to is deleted.
            key.Close();
            RegDeleteKey(HKEY_CLASSES_ROOT, ClassKey(clsid, list).c_str());
        }
    }
    return S_OK;
}

HRESULT EnumGuids(std::vector<GUID> items, IEnumGUID** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        // The enumerator shares ownership of the vector, so the items live on after this function
        // returns.
        return GuidEnumerator::Create(std::make_shared<const std::vector<GUID>>(std::move(items)), 0, out);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

using CategoryInfoEnumerator = VectorEnumerator<IEnumCATEGORYINFO, CATEGORYINFO>;

// The standard category manager.
class CategoryManager : public ComObjectRoot, public ICatRegister, public ICatInformation {
public:
    static constexpr bool NotAggregatable = true;
    static const InterfaceEntry* InterfaceMap()
    {
        return InterfaceMapOf<CategoryManager, ICatRegister, ICatInformation>();
    }

    HRESULT RegisterCategories(ULONG count, CATEGORYINFO* infos) override
    {
        if (count && !infos) return E_POINTER;
        for (ULONG i = 0; i < count; ++i) {
            std::u16string_view text(infos[i].szDescription);
            // Longer descriptions are cut to 127 characters, the same limit EnumCategories applies
            // when it fills a CATEGORYINFO.
            text = text.substr(0, std::min<size_t>(text.size(), 127));
            // Stops at the first failure; categories written before it stay registered.
            if (HRESULT hr = RegisterCategory(infos[i].catid, infos[i].lcid, sys::Utf16ToUtf8(text)); FAILED(hr))
                return hr;
        }
        return S_OK;
    }
    HRESULT UnRegisterCategories(ULONG count, CATID* catids) override
    {
        if (count && !catids) return E_POINTER;
        for (ULONG i = 0; i < count; ++i) {
            std::string path = std::string(kCategories) + "\\" + GuidToString(catids[i]);
            // Removes the category with its descriptions in every language. Classes that list the
            // category keep their entries.
            LONG err = RegDeleteTree(HKEY_CLASSES_ROOT, path.c_str());
            if (err != ERROR_SUCCESS && err != ERROR_FILE_NOT_FOUND) return FromRegistry(err);
        }
        return S_OK;
    }
    HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* catids) override
    {
        return ChangeClassCategories(clsid, kImplemented, count, catids, true);
    }
    HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* catids) override
    {
        return ChangeClassCategories(clsid, kImplemented, count, catids, false);
    }
    HRESULT RegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* catids) override
    {
        return ChangeClassCategories(clsid, kRequired, count, catids, true);
    }
    HRESULT UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* catids) override
    {
        return ChangeClassCategories(clsid, kRequired, count, catids, false);
    }

    HRESULT EnumCategories(LCID lcid, IEnumCATEGORYINFO** categories) override
    {
        if (!categories) return E_POINTER;
        *categories = nullptr;
        auto items = std::make_shared<std::vector<CATEGORYINFO>>();
        RegKey key;
        std::vector<std::string> names;
        if (key.Open(HKEY_CLASSES_ROOT, kCategories) == ERROR_SUCCESS) key.SubKeyNames(names);
        for (const std::string& name : names) {
            auto catid = ParseGuid(name);
            if (!catid) continue;
            // The description starts zeroed, so a category without one is still listed, with empty
            // text, and the copy of at most 127 characters below leaves a terminating zero.
            CATEGORYINFO info{*catid, lcid, {}};
            OLECHAR* text = nullptr;
            if (SUCCEEDED(GetCategoryDesc(*catid, lcid, &text))) {
                std::u16string_view view(text);
                std::copy_n(view.begin(), std::min<size_t>(view.size(), 127), info.szDescription);
                CoTaskMemFree(text);
            }
            items->push_back(info);
        }
        return CategoryInfoEnumerator::Create(std::move(items), 0, categories);
    }
    HRESULT GetCategoryDesc(REFCATID catid, LCID lcid, OLECHAR** description) override
    {
        if (!description) return E_POINTER;
        *description = nullptr;
        RegKey key;
        if (key.Open(HKEY_CLASSES_ROOT, std::string(kCategories) + "\\" + GuidToString(catid)) != ERROR_SUCCESS)
            return CAT_E_CATIDNOEXIST;
        std::string text;
        std::vector<std::string> names;
        // Tries the exact language, then falls back to the first value the key lists. Asking for
        // 0x409 when only "407" is stored returns the "407" text. CAT_E_NODESCRIPTION therefore
        // means that no text could be read, not that the language is missing.
        if (key.QueryString(LcidName(lcid), text) != ERROR_SUCCESS) {
            if (key.ValueNames(names) != ERROR_SUCCESS || names.empty() ||
                key.QueryString(names.front(), text) != ERROR_SUCCESS)
                return CAT_E_NODESCRIPTION;
        }
        *description = CoTaskMemString(text);
        return *description ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT EnumClassesOfCategories(ULONG implementedCount, const CATID* implemented, ULONG requiredCount,
                                    const CATID* required, IEnumCLSID** classes) override
    {
        if (!classes) return E_POINTER;
        *classes = nullptr;
        // Null arrays are fine for a count of 0 or kAny, as neither reads an element.
        if ((implementedCount != kAny && implementedCount && !implemented) ||
            (requiredCount != kAny && requiredCount && !required))
            return E_POINTER;
        std::vector<CLSID> found;
        RegKey key;
        std::vector<std::string> names;
        // If the CLSID key cannot be opened the enumeration is empty, but an error while listing
        // its subkeys is reported.
        if (key.Open(HKEY_CLASSES_ROOT, "CLSID") == ERROR_SUCCESS)
            if (LONG err = key.SubKeyNames(names)) return FromRegistry(err);
        // Walks every registered class and may open two more keys for each, so the cost grows with
        // the number of classes on the machine.
        for (const std::string& name : names)
            if (auto clsid = ParseGuid(name);
                clsid && Matches(*clsid, implementedCount, implemented, requiredCount, required))
                found.push_back(*clsid);
        return EnumGuids(std::move(found), classes);
    }
    HRESULT IsClassOfCategories(REFCLSID clsid, ULONG implementedCount, const CATID* implemented, ULONG requiredCount,
                                const CATID* required) override
    {
        // S_FALSE is a success code: callers must compare with S_OK, as SUCCEEDED is true for both
        // answers.
        return Matches(clsid, implementedCount, implemented, requiredCount, required) ? S_OK : S_FALSE;
    }
    HRESULT EnumImplCategoriesOfClass(REFCLSID clsid, IEnumCATID** categories) override
    {
        // A class that is not registered gives an empty enumeration, not an error.
        return EnumGuids(CategoriesOf(clsid, kImplemented), categories);
    }
    HRESULT EnumReqCategoriesOfClass(REFCLSID clsid, IEnumCATID** categories) override
    {
        return EnumGuids(CategoriesOf(clsid, kRequired), categories);
    }
};

// Makes the manager creatable from the moment the runtime is loaded.
const bool managerRegistered = [] {
    // Runs during static initialisation, which works because the table and mutex behind
    // RegisterBuiltinClass are built on first use. CoCreateInstance then finds the manager without
    // a registry entry.
    RegisterBuiltinClass(CLSID_StdComponentCategoriesMgr, &CreateComInstance<CategoryManager>);
    return true;
}();

} // namespace

HRESULT RegisterCategory(REFCATID catid, LCID lcid, const std::string& description)
{
    // Each language is a separate value under the category's key, so registering another language
    // adds to the earlier descriptions, and repeating one overwrites it.
    return FromRegistry(registry::RegPutString(HKEY_CLASSES_ROOT, std::string(kCategories) + "\\" + GuidToString(catid),
                                               LcidName(lcid), description));
}

HRESULT RegisterClassImplCategories(REFCLSID clsid, const std::vector<CATID>& catids)
{
    return ChangeClassCategories(clsid, kImplemented, static_cast<ULONG>(catids.size()), catids.data(), true);
}

HRESULT UnregisterClassImplCategories(REFCLSID clsid, const std::vector<CATID>& catids)
{
    return ChangeClassCategories(clsid, kImplemented, static_cast<ULONG>(catids.size()), catids.data(), false);
}

HRESULT ClassesOfCategory(REFCATID catid, std::vector<CLSID>& classes)
{
    classes.clear();
    ComPtr<ICatInformation> manager;
    // Creates the manager directly, without going through the activation tables.
    HRESULT hr = CreateComInstance<CategoryManager>(nullptr, ICatInformation::Iid, manager.ReleaseAndGetVoidAddress());
    if (FAILED(hr)) return hr;
    ComPtr<IEnumCLSID> e;
    // kAny leaves requirements untested, so classes that need something of their container are
    // included.
    hr = manager->EnumClassesOfCategories(1, &catid, kAny, nullptr, e.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    CLSID clsid{};
    while (e->Next(1, &clsid, nullptr) == S_OK) classes.push_back(clsid);
    return S_OK;
}

} // namespace platform::com
