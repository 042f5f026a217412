#pragma once
// A CoMeter over the scripted host: the object as its callers see it, with
// every host call answered by StubCom32.
#include <gtest/gtest.h>

#include "CoMeter.h"
#include "MeterState.h"
#include "testing/MeterTestEnvironment.h"
#include "SharedHost.h"
#include "StubCom32.h"
#include "platform/com/ComPtr.h"

namespace velmeter::testsupport {

class StubMeterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetHostFactory([this](ICom32** host) {
            stub.AddRef();
            *host = &stub;
            return S_OK;
        });
        ASSERT_EQ(Create(connection), S_OK);
        ASSERT_EQ(connection.As(about), S_OK);
        ASSERT_EQ(connection.As(download), S_OK);
        ASSERT_EQ(connection.As(reset), S_OK);
        ASSERT_EQ(connection.As(setup), S_OK);
    }
    void TearDown() override
    {
        connection = nullptr;
        about = nullptr;
        download = nullptr;
        reset = nullptr;
        setup = nullptr;
        SetHostFactory(nullptr);
    }

    static HRESULT Create(platform::com::ComPtr<IConnection>& out)
    {
        return platform::com::CreateComInstance<CoMeter>(nullptr, IConnection::Iid, out.ReleaseAndGetVoidAddress());
    }
    // Brings the stub's meter online on `port` and forgets the calls so far.
    void Online(std::int16_t port = 1)
    {
        env.Ports({port});
        stub.meterPorts = {port};
        std::int32_t changed = -1;
        ASSERT_EQ(connection->Connect(&port, &changed), S_OK);
        stub.calls.clear();
    }

    MeterTestEnvironment env;
    StubCom32 stub;
    platform::com::ComPtr<IConnection> connection;
    platform::com::ComPtr<IAboutMeter> about;
    platform::com::ComPtr<IDownload> download;
    platform::com::ComPtr<IReset> reset;
    platform::com::ComPtr<ISetup> setup;
};

} // namespace velmeter::testsupport
