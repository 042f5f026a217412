/*
 * Gives the dispatch and list tests a registered server and a live ICom32 pointer for each test.
 * SetUp publishes the port, registers the meters, loads the server library and has it register
 * itself, and only then creates the object. The helpers wrap the calls that tests repeat: they
 * check the HRESULT, free the strings received and hand back plain values.
 */
#pragma once
// Com32 as its callers see it: created by class identifier from a temporary
// installation holding two registered fake drivers, reached only through
// ICom32; COM7 is an in-memory line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "DriverListSetup.h"
#include "FakeInstall.h"
#include "VelCom32/VelCom32.h"
#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"
#include "platform/serial/MemoryPorts.h"
#include "platform/sys/Library.h"
#include "testing/LoadedDriver.h"
#include "testing/TempRegistry.h"

namespace velcom32::testsupport {

using namespace VELCOM32Lib;
using platform::com::AllocBstr;

// Has to agree with PublishPort7 in SetUp and with the BEACON_COM7 variable that TearDown removes.
constexpr std::int16_t kPort = 7;

inline std::string Text(BSTR text) { return platform::com::BstrToUtf8(text); }

class Com32Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        meterSide_ = testsupport::PublishPort7("velcom32-com");
        beacon::testing::writeDriverKey(0x5EC0A7E1u);
        testsupport::Register("Meter A", "VelFAKE32.so", 5);
        testsupport::Register("Meter B", "VelFAKETWO32.so", 3);
        ASSERT_EQ(server_.Load(install_.Bin() + "/VelCom32.so"), ERROR_SUCCESS) << server_.ErrorText();
        auto registerServer = server_.Function<DllRegisterServerFn>("DllRegisterServer");
        ASSERT_NE(registerServer, nullptr);
        // Activation by class identifier depends on this registration, so it precedes
        // CreateInstance.
        ASSERT_EQ(registerServer(), S_OK);
        ASSERT_EQ(com_.CreateInstance(CLSID_Com32), S_OK);
    }
    void TearDown() override
    {
        // The object goes while its port and the server library are still there.
        com_ = nullptr;
        ::unsetenv("BEACON_COM7");
        platform::serial::MemoryPorts::withdraw("velcom32-com");
    }

    // Connects by meter name; returns nCallResult.
    std::int32_t Online(const std::string& meter, std::int16_t port = kPort)
    {
        BSTR driver = nullptr;
        BSTR meterName = AllocBstr(meter);
        std::int32_t result = -1;
        EXPECT_EQ(com_->GetMtrOnline(&driver, port, &meterName, &result), S_OK);
        SysFreeString(driver);
        SysFreeString(meterName);
        return result;
    }
    // The returned copy's wsSystemError is already freed; only its numbers may be read.
    ERRORINFO Error()
    {
        ERRORINFO info{};
        std::int32_t result = -1;
        EXPECT_EQ(com_->ErrorCode(&info, &result), S_OK);
        SysFreeString(info.wsSystemError);
        return info;
    }
    std::string Message()
    {
        BSTR message = nullptr;
        std::int32_t result = -1;
        EXPECT_EQ(com_->GetErrorMsg(&message, &result), S_OK);
        std::string text = Text(message);
        SysFreeString(message);
        return text;
    }

    // Members are destroyed in reverse order, so com_ goes before the library holding its code,
    // and the registry goes last.
    beacon::testing::TempRegistry registry_;
    std::unique_ptr<platform::serial::MemoryLink> meterSide_;
    testsupport::FakeInstall install_;
    platform::sys::Library server_;
    platform::com::ComPtr<ICom32> com_;
};

} // namespace velcom32::testsupport
