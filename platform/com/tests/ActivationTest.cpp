// Creating the test server's objects through the registry.
#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"

#include "platform/registry/RegKey.h"
#include "platform/sys/Library.h"
#include "testing/TempRegistry.h"

#include "TestServerInterfaces.h"

#include <gtest/gtest.h>

using namespace platform::com;
using platform::registry::RegPutString;

namespace {

class ActivationTest : public ::testing::Test {
protected:
    // A failed ASSERT here ends only this helper, and the calling test goes on. A later call with
    // another path replaces the server registered before.
    void RegisterServer(const std::string& path)
    {
        std::string clsidKey = "CLSID\\" + GuidToString(CLSID_TestCounter);
        ASSERT_EQ(RegPutString(HKEY_CLASSES_ROOT, clsidKey + "\\InprocServer32", "", path), ERROR_SUCCESS);
        ASSERT_EQ(RegPutString(HKEY_CLASSES_ROOT, clsidKey + "\\ProgID", "", "Beacon.TestCounter.1"), ERROR_SUCCESS);
        ASSERT_EQ(RegPutString(HKEY_CLASSES_ROOT, "Beacon.TestCounter.1\\CLSID", "", GuidToString(CLSID_TestCounter)),
                  ERROR_SUCCESS);
        // The name without a version gets no CLSID key, only this pointer to the versioned name,
        // so resolving it has to take the extra step.
        ASSERT_EQ(RegPutString(HKEY_CLASSES_ROOT, "Beacon.TestCounter\\CurVer", "", "Beacon.TestCounter.1"),
                  ERROR_SUCCESS);
    }
    // gtest builds a new fixture for each test, so each has its own registry object.
    // FailuresAreTold relies on the class not being registered when it starts.
    beacon::testing::TempRegistry registry;
};

} // namespace

TEST_F(ActivationTest, CreatesByClsidThroughTheRegistry)
{
    RegisterServer(BEACON_TEST_SERVER);
    ComPtr<ITestCounter> counter;
    ASSERT_EQ(counter.CreateInstance(CLSID_TestCounter), S_OK);
    LONG value = 0;
    EXPECT_EQ(counter->Increment(&value), S_OK);
    EXPECT_EQ(value, 1);
    ComPtr<ITestNamed> named = counter.As<ITestNamed>();
    Bstr name;
    ASSERT_EQ(named->GetName(name.GetAddress()), S_OK);
    // The umlaut checks that text beyond ASCII survives the way from BSTR to UTF-8.
    EXPECT_EQ(name.ToUtf8(), "Zähler");

    // A second object comes from the same loaded library.
    ComPtr<ITestCounter> second(CLSID_TestCounter);
    LONG first = 0, now = 0;
    counter->CreatedInLibrary(&first);
    second->CreatedInLibrary(&now);
    EXPECT_EQ(first, now);
    // At least 2 and not exactly 2, because the count belongs to the library and may include
    // objects made by other tests in the same process.
    EXPECT_GE(now, 2);
}

TEST_F(ActivationTest, CreatesByVersionIndependentProgId)
{
    RegisterServer(BEACON_TEST_SERVER);
    CLSID clsid{};
    // Lower case and no version at once: the lookup must ignore case and follow CurVer to the
    // versioned name, which holds the CLSID.
    ASSERT_EQ(ClsidFromProgId("beacon.testcounter", clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestCounter);
    ASSERT_EQ(CLSIDFromString(u"Beacon.TestCounter", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestCounter);
    ComPtr<ITestCounter> counter;
    EXPECT_EQ(counter.CreateInstance("Beacon.TestCounter"), S_OK);
    std::string progId;
    EXPECT_EQ(ProgIdFromClsid(CLSID_TestCounter, progId), S_OK);
    // The reverse lookup gives the versioned name, since that is what RegisterServer stores under
    // the CLSID.
    EXPECT_EQ(progId, "Beacon.TestCounter.1");
}

TEST_F(ActivationTest, FailuresAreTold)
{
    ComPtr<ITestCounter> counter;
    EXPECT_EQ(counter.CreateInstance(CLSID_TestCounter), REGDB_E_CLASSNOTREG);
    // An unknown ProgID fails while the name is being resolved, hence a different code from the
    // unregistered CLSID above.
    EXPECT_EQ(counter.CreateInstance("Beacon.Nothing"), CO_E_CLASSSTRING);

    RegisterServer(registry.Dir() + "/Missing.so");
    // The loader's error comes back wrapped as an HRESULT: 126 (0x7E) becomes 0x8007007E.
    EXPECT_EQ(counter.CreateInstance(CLSID_TestCounter), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));

    RegisterServer(BEACON_TEST_SERVER);
    ComPtr<ITestNobody> nobody;
    // Here the library loads and serves the class, and only the requested interface is lacking.
    EXPECT_EQ(nobody.CreateInstance(CLSID_TestCounter), E_NOINTERFACE);
    // Registered to a library that does not serve the class.
    ASSERT_EQ(RegPutString(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(CLSID_NotInServer) + "\\InprocServer32", "",
                           BEACON_TEST_SERVER),
              ERROR_SUCCESS);
    EXPECT_EQ(counter.CreateInstance(CLSID_NotInServer), CLASS_E_CLASSNOTAVAILABLE);
    // The constructor has no return value for the error, so it throws where CreateInstance returns
    // a code.
    EXPECT_THROW(ComPtr<ITestCounter> thrown(CLSID_NotInServer), ComError);
}

TEST_F(ActivationTest, ServerEntryPointsCountObjects)
{
    RegisterServer(BEACON_TEST_SERVER);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_TestCounter, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               factory.ReleaseAndGetVoidAddress()),
              S_OK);
    platform::sys::Library server;
    // The expectations below need this load to reach the same module instance that activation
    // uses, because the object count lives inside it.
    ASSERT_EQ(server.Load(BEACON_TEST_SERVER), ERROR_SUCCESS);
    auto canUnload = server.Function<DllCanUnloadNowFn>("DllCanUnloadNow");
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), S_FALSE); // the factory is alive
    factory.Reset();
    EXPECT_EQ(canUnload(), S_OK);
    ComPtr<ITestCounter> counter(CLSID_TestCounter);
    // An ordinary object must keep the library in use as well, not just a factory.
    EXPECT_EQ(canUnload(), S_FALSE);
}

// A plain TEST, as the allocator needs no registry.
TEST(TaskAllocator, AllocatesAndFrees)
{
    void* block = CoTaskMemAlloc(16);
    ASSERT_NE(block, nullptr);
    // Reallocation may move the block, so only the returned pointer is valid afterwards.
    block = CoTaskMemRealloc(block, 64);
    ASSERT_NE(block, nullptr);
    CoTaskMemFree(block);
    // Freeing null must do nothing.
    CoTaskMemFree(nullptr);
}
