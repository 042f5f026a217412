#pragma once
// A test's own registry and installation folder with the VelOrviaData server
// registered in it, so that objects are created by class identifier the way
// every client creates them. Error-log lines land in the installation
// folder's Bin/ErrorLog.txt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/Library.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

namespace OrviaData::testing {

class OrviaServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(installation.File("Bin"));
        ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE,
                                                   "SOFTWARE\\Corvane\\Beacon\\CurrentVersion\\TargetDir", "Path",
                                                   installation.Path()),
                  ERROR_SUCCESS);
        ASSERT_EQ(server.Load(ServerPath()), ERROR_SUCCESS) << server.ErrorText();
        auto registerServer = server.Function<DllRegisterServerFn>("DllRegisterServer");
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
    }

    static std::string ServerPath() { return std::string(std::getenv("BEACON_BIN_DIR")) + "/VelOrviaData.so"; }
    std::string ErrorLog() const { return beacon::testing::ReadFile(installation.File("Bin/ErrorLog.txt")); }

    template <class I> platform::com::ComPtr<I> Create(REFCLSID clsid)
    {
        platform::com::ComPtr<I> object;
        EXPECT_EQ(object.CreateInstance(clsid), S_OK);
        return object;
    }

    beacon::testing::TempRegistry registry;
    beacon::testing::TempDir installation;
    platform::sys::Library server;
};

} // namespace OrviaData::testing
