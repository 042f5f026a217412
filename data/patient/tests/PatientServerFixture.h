#pragma once
// A test's own installation (registry, folders, a fresh database and the
// access broker) with the VelMetaPatient server registered in it, so that
// objects are created by class identifier the way every client creates them.
// As the main program does at start-up, SetUp initialises one patient object
// with the key, which serves every object created afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"
#include "platform/sys/Library.h"
#include "testing/TempBeaconDatabase.h"

namespace MetaPatient::testing {

class PatientServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(server.Load(ServerPath()), ERROR_SUCCESS) << server.ErrorText();
        auto registerServer = server.Function<DllRegisterServerFn>("DllRegisterServer");
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
        key = installation.OpenBroker();
        ASSERT_NE(key, 0u);
        startUpObject = Create<VELMETAPATIENTLib::IMetaPatientInit>(VELMETAPATIENTLib::CLSID_CoMetaPatient);
        ASSERT_TRUE(startUpObject);
        ASSERT_EQ(startUpObject->Initialize(key), S_OK);
    }

    static std::string BinDir() { return std::getenv("BEACON_BIN_DIR"); }
    static std::string ServerPath() { return BinDir() + "/VelMetaPatient.so"; }
    std::string ErrorLog() const { return installation.ErrorLog(); }

    template <class I>
    platform::com::ComPtr<I> Create(REFCLSID clsid)
    {
        platform::com::ComPtr<I> object;
        EXPECT_EQ(object.CreateInstance(clsid), S_OK);
        return object;
    }
    // A new patient object asked for interface I.
    template <class I>
    platform::com::ComPtr<I> NewPatient()
    {
        return Create<I>(VELMETAPATIENTLib::CLSID_CoMetaPatient);
    }

    beacon::testing::TempBeaconDatabase installation;
    platform::sys::Library server;
    DWORD key = 0;
    platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatientInit> startUpObject;
};

} // namespace MetaPatient::testing
