// A server library registers, is created through the registry, and
// unregisters, through CRegistration and its registrar scripts.
#include "VelUtilities/Registration.h"

#include "platform/com/ComPtr.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/Files.h"
#include "platform/sys/Library.h"
#include "testing/TempRegistry.h"

#include "server/RegistrationTestServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

using namespace platform::com;
using platform::registry::RegKey;

namespace {

// BEACON_BIN_DIR must be set, because a std::string cannot be built from a null pointer.
std::string ServerPath() { return std::string(std::getenv("BEACON_BIN_DIR")) + "/../tests/RegistrationTestServer.so"; }

// Every key of a hive below `key`, as full paths.
void CollectKeys(HKEY key, const std::string& prefix, std::set<std::string>& out)
{
    RegKey k;
    // An empty prefix opens the hive's root itself.
    ASSERT_EQ(k.Open(key, prefix), ERROR_SUCCESS) << prefix;
    std::vector<std::string> names;
    ASSERT_EQ(k.SubKeyNames(names), ERROR_SUCCESS);
    for (const std::string& name : names) {
        // Names at the root get no leading backslash: "Software" stays as it is, and its subkey
        // "Classes" becomes "Software\Classes". The recursion passes this full path and keeps
        // opening from the same hive key.
        std::string path = prefix.empty() ? name : prefix + "\\" + name;
        out.insert(path);
        CollectKeys(key, path, out);
    }
}

// Gives each test a temporary registry and a server library of its choice; a test calls Load
// before it uses the entry points.
class RegistrationTest : public ::testing::Test {
protected:
    // Loads a server library and finds its entry points.
    void Load(const std::string& path)
    {
        ASSERT_EQ(library.Load(path), ERROR_SUCCESS) << library.ErrorText();
        registerServer = library.Function<DllRegisterServerFn>("DllRegisterServer");
        unregisterServer = library.Function<DllUnregisterServerFn>("DllUnregisterServer");
        updateRegistry = library.Function<TestUpdateRegistryFn>("TestUpdateRegistry");
        ASSERT_TRUE(registerServer && unregisterServer && updateRegistry);
    }
    // Declared before the library, so it exists before a server is loaded and is destroyed after
    // the library object.
    beacon::testing::TempRegistry registry;
    platform::sys::Library library;
    // The three entry points are set by Load and can be called only while the library stays
    // loaded.
    DllRegisterServerFn registerServer = nullptr;
    DllUnregisterServerFn unregisterServer = nullptr;
    TestUpdateRegistryFn updateRegistry = nullptr;
};

} // namespace

TEST_F(RegistrationTest, RegisteredClassIsCreatedByClsidAndProgId)
{
    Load(ServerPath());
    ASSERT_EQ(registerServer(), S_OK);
    std::string server, threading;
    ASSERT_EQ(ServerPathOf(CLSID_Registered, server), S_OK);
    // Compared with the path the loaded module reports for itself, as ServerPath goes through ".."
    // and may spell the same file differently.
    EXPECT_EQ(server, platform::sys::ModuleFileName(library.Module()));
    RegKey inproc;
    ASSERT_EQ(inproc.Open(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(CLSID_Registered) + "\\InprocServer32"),
              ERROR_SUCCESS);
    EXPECT_EQ(inproc.QueryString("ThreadingModel", threading), ERROR_SUCCESS);
    EXPECT_EQ(threading, "Apartment");

    LONG answer = 0;
    ComPtr<IRegistered> byClsid(CLSID_Registered);
    EXPECT_EQ(byClsid->Answer(&answer), S_OK);
    EXPECT_EQ(answer, 42);
    ComPtr<IRegistered> byProgId;
    // The ProgID without a version creates the class, while the lookup from the class id below
    // answers with the versioned one, ending in ".1".
    ASSERT_EQ(byProgId.CreateInstance("VelTest.Registered"), S_OK);
    std::string progId;
    EXPECT_EQ(ProgIdFromClsid(CLSID_Registered, progId), S_OK);
    EXPECT_EQ(progId, "VelTest.Registered.1");
}

TEST_F(RegistrationTest, UnregisteringLeavesExactlyTheNoRemoveKeys)
{
    Load(ServerPath());
    ASSERT_EQ(registerServer(), S_OK);
    ASSERT_EQ(registerServer(), S_OK); // registering again changes nothing
    ASSERT_EQ(unregisterServer(), S_OK);
    std::set<std::string> keys;
    // What is registered below HKEY_CLASSES_ROOT lies in the machine hive under Software\Classes,
    // so a walk from this root finds any key left behind. Comparing whole sets also fails when a
    // key that should stay is gone.
    CollectKeys(HKEY_LOCAL_MACHINE, "", keys);
    EXPECT_EQ(keys, (std::set<std::string>{"Software", "Software\\Classes", "Software\\Classes\\CLSID"}));
}

TEST_F(RegistrationTest, OtherClassesUnderNoRemoveKeysStay)
{
    // A foreign class is put under CLSID before the server registers; unregistering must remove
    // the server's own key there without taking the shared parent and its other children.
    ASSERT_EQ(platform::registry::RegPutString(HKEY_CLASSES_ROOT, "CLSID\\{11111111-2222-3333-4444-555555555555}", "",
                                               "Someone else"),
              ERROR_SUCCESS);
    Load(ServerPath());
    ASSERT_EQ(registerServer(), S_OK);
    ASSERT_EQ(unregisterServer(), S_OK);
    EXPECT_TRUE(platform::registry::RegKeyExists(HKEY_CLASSES_ROOT, "CLSID\\{11111111-2222-3333-4444-555555555555}"));
}

TEST_F(RegistrationTest, ModulePathWithAQuoteIsRegisteredWithOneQuote)
{
    // Registrar scripts put strings in single quotes, so a quote in the module's path has to be
    // escaped on its way through the script and must come out as one again.
    std::string folder = registry.Dir() + "/it's here";
    ASSERT_EQ(platform::sys::CreateDirectories(folder), ERROR_SUCCESS);
    std::string copy = folder + "/RegistrationTestServer.so";
    ASSERT_EQ(platform::sys::CopyFile(ServerPath(), copy, false), ERROR_SUCCESS);
    // The copy is loaded, not the original, because a server registers the path it was loaded
    // from.
    Load(copy);
    ASSERT_EQ(registerServer(), S_OK);
    std::string server;
    ASSERT_EQ(ServerPathOf(CLSID_Registered, server), S_OK);
    EXPECT_EQ(server, platform::sys::ModuleFileName(library.Module()));
    EXPECT_NE(server.find("/it's here/RegistrationTestServer.so"), std::string::npos) << server;
}

TEST_F(RegistrationTest, BadScriptsAndMissingResourcesChangeNothing)
{
    Load(ServerPath());
    ASSERT_EQ(registerServer(), S_OK);
    // Taken while the class is registered, for the comparison after it has been unregistered.
    std::string before = beacon::testing::ReadFile(registry.MachineHive());
    EXPECT_EQ(updateRegistry(102, TRUE), DISP_E_EXCEPTION);
    // No resource has the id 103, which is reported as a Win32 error in an HRESULT, unlike the
    // script failure that 102 gives.
    EXPECT_EQ(updateRegistry(103, TRUE), HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND));
    // 0x10000 | 101 is cut to 101, and FALSE runs that script to unregister, so the class's key is
    // gone on the next line.
    EXPECT_EQ(updateRegistry(0x10000 | 101, FALSE), S_OK); // only the low 16 bits count
    EXPECT_FALSE(platform::registry::RegKeyExists(HKEY_CLASSES_ROOT, "VelTest.Registered"));
    EXPECT_NE(before, beacon::testing::ReadFile(registry.MachineHive()));
    EXPECT_FALSE(platform::registry::RegKeyExists(HKEY_CLASSES_ROOT, "VelTest.Malformed"));
}
