#pragma once
// A test's own registry with the VelImportExport server from the build
// registered in it, so filters are created by class identifier and found by
// category the way the main program finds them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "VelImportExport/VelImportExport.h"
#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"
#include "platform/sys/Library.h"
#include "testing/TempRegistry.h"

namespace ImportExport::testing {

class FilterServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(server.Load(ServerPath()), ERROR_SUCCESS) << server.ErrorText();
        auto registerServer = server.Function<DllRegisterServerFn>("DllRegisterServer");
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
    }

    static std::string BinDir() { return std::getenv("BEACON_BIN_DIR"); }
    static std::string ServerPath() { return BinDir() + "/VelImportExport.so"; }

    // A new object of the class asked for interface I.
    template <class I>
    platform::com::ComPtr<I> Create(REFCLSID clsid)
    {
        platform::com::ComPtr<I> object;
        EXPECT_EQ(object.CreateInstance(clsid), S_OK);
        return object;
    }

    beacon::testing::TempRegistry registry;
    platform::sys::Library server;
};

} // namespace ImportExport::testing
