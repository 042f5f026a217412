#pragma once
// Checks of a server library's registration through the component runtime,
// shared by the data stores' tests: a class's keys under both ProgIDs, the
// interfaces an object answers and refuses, the type library's keys, and
// what unregistering leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"
#include "platform/registry/RegKey.h"

namespace beacon::testing {

// The class `name` ("<name> Class") is registered as ProgID `progId` and
// "<progId>.1", apartment-threaded, in `serverPath`, with type library `libid`.
inline void ExpectRegisteredClass(const std::string& name, REFCLSID expected, const std::string& progId,
                                  const GUID& libid, const std::string& serverPath)
{
    CLSID clsid{};
    ASSERT_EQ(platform::com::ClsidFromProgId(progId, clsid), S_OK);
    EXPECT_EQ(clsid, expected);
    ASSERT_EQ(platform::com::ClsidFromProgId(progId + ".1", clsid), S_OK);
    EXPECT_EQ(clsid, expected);

    const std::string key = "CLSID\\" + platform::com::GuidToString(expected);
    std::string value;
    EXPECT_EQ(platform::registry::RegGetString(HKEY_CLASSES_ROOT, key, "", value), ERROR_SUCCESS);
    EXPECT_EQ(value, name + " Class");
    EXPECT_EQ(platform::registry::RegGetString(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "ThreadingModel", value),
              ERROR_SUCCESS);
    EXPECT_EQ(value, "Apartment");
    EXPECT_EQ(platform::registry::RegGetString(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "", value), ERROR_SUCCESS);
    EXPECT_EQ(std::filesystem::canonical(value), std::filesystem::canonical(serverPath));
    EXPECT_EQ(platform::registry::RegGetString(HKEY_CLASSES_ROOT, key + "\\TypeLib", "", value), ERROR_SUCCESS);
    EXPECT_EQ(value, platform::com::GuidToString(libid));
    EXPECT_EQ(platform::registry::RegGetString(HKEY_CLASSES_ROOT, key + "\\VersionIndependentProgID", "", value),
              ERROR_SUCCESS);
    EXPECT_EQ(value, progId);
}

// A new object of the class answers `answered` (its map, in order; the first
// also answers IUnknown) and refuses `refused`.
inline void ExpectInterfaceMap(REFCLSID clsid, const std::vector<IID>& answered, const std::vector<IID>& refused)
{
    platform::com::ComPtr<IUnknown> object;
    ASSERT_EQ(object.CreateInstance(clsid), S_OK);
    for (const IID& iid : answered) {
        void* itf = nullptr;
        EXPECT_EQ(object->QueryInterface(iid, &itf), S_OK) << platform::com::GuidToString(iid);
        if (itf) static_cast<IUnknown*>(itf)->Release();
    }
    for (const IID& iid : refused) {
        void* itf = reinterpret_cast<void*>(1);
        EXPECT_EQ(object->QueryInterface(iid, &itf), E_NOINTERFACE) << platform::com::GuidToString(iid);
        EXPECT_EQ(itf, nullptr);
    }
    void* first = nullptr;
    ASSERT_EQ(object->QueryInterface(answered.front(), &first), S_OK);
    EXPECT_EQ(static_cast<void*>(object.Get()), first);
    static_cast<IUnknown*>(first)->Release();
}

// The type library `libid` version 1.0 is registered as `description` in `serverPath`.
inline void ExpectTypeLibraryKeys(const GUID& libid, const std::string& description, const std::string& serverPath)
{
    const std::string key = "TypeLib\\" + platform::com::GuidToString(libid) + "\\1.0";
    std::string value;
    ASSERT_EQ(platform::registry::RegGetString(HKEY_CLASSES_ROOT, key, "", value), ERROR_SUCCESS);
    EXPECT_EQ(value, description);
    ASSERT_EQ(platform::registry::RegGetString(HKEY_CLASSES_ROOT, key + "\\0\\win32", "", value), ERROR_SUCCESS);
    EXPECT_EQ(std::filesystem::canonical(value), std::filesystem::canonical(serverPath));
}

// The keys that make class `clsid` (ProgID "<progId>.1") an insertable
// control: Programmable, Control, Insertable, MiscStatus "0" with "1" =
// "131473", the toolbox picture `toolboxBitmap` of `serverPath`, version 1.0.
inline void ExpectControlKeys(REFCLSID clsid, const std::string& progId, const std::string& serverPath,
                              const std::string& toolboxBitmap)
{
    namespace registry = platform::registry;
    const std::string key = "CLSID\\" + platform::com::GuidToString(clsid);
    std::string value;
    EXPECT_EQ(registry::RegGetString(HKEY_CLASSES_ROOT, key + "\\MiscStatus", "", value), ERROR_SUCCESS);
    EXPECT_EQ(value, "0");
    EXPECT_EQ(registry::RegGetString(HKEY_CLASSES_ROOT, key + "\\MiscStatus\\1", "", value), ERROR_SUCCESS);
    EXPECT_EQ(value, "131473");
    EXPECT_EQ(registry::RegGetString(HKEY_CLASSES_ROOT, key + "\\ToolboxBitmap32", "", value), ERROR_SUCCESS);
    EXPECT_EQ(value, serverPath + ", " + toolboxBitmap);
    EXPECT_EQ(registry::RegGetString(HKEY_CLASSES_ROOT, key + "\\Version", "", value), ERROR_SUCCESS);
    EXPECT_EQ(value, "1.0");
    EXPECT_EQ(registry::RegGetString(HKEY_CLASSES_ROOT, key + "\\ProgID", "", value), ERROR_SUCCESS);
    EXPECT_EQ(value, progId + ".1");
    for (const char* empty : {"Programmable", "Control", "Insertable"})
        EXPECT_TRUE(registry::RegKeyExists(HKEY_CLASSES_ROOT, key + "\\" + empty)) << empty;
}

// After unregistering a module: no ProgID starting with `prefix` (the
// module's name and a point) and no key of its type library `libid` is left.
inline void ExpectNoKeysOfModule(const std::string& prefix, const GUID& libid)
{
    platform::registry::RegKey root;
    ASSERT_EQ(root.Open(HKEY_CLASSES_ROOT, ""), ERROR_SUCCESS);
    std::vector<std::string> names;
    ASSERT_EQ(root.SubKeyNames(names), ERROR_SUCCESS);
    for (const std::string& name : names) EXPECT_FALSE(name.starts_with(prefix)) << name;
    EXPECT_FALSE(platform::registry::RegKeyExists(HKEY_CLASSES_ROOT, "TypeLib\\" + platform::com::GuidToString(libid)));
}

// After unregistering: the class is gone (ProgID, CLSID key, creation).
inline void ExpectUnregisteredClass(REFCLSID clsid, const std::string& progId)
{
    CLSID found{};
    EXPECT_EQ(platform::com::ClsidFromProgId(progId, found), CO_E_CLASSSTRING);
    EXPECT_FALSE(platform::registry::RegKeyExists(HKEY_CLASSES_ROOT, "CLSID\\" + platform::com::GuidToString(clsid)));
    platform::com::ComPtr<IUnknown> object;
    EXPECT_EQ(object.CreateInstance(clsid), REGDB_E_CLASSNOTREG);
}

} // namespace beacon::testing
