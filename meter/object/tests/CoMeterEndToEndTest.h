#pragma once
// The end-to-end fixture: CoMeter created by class identifier in a temporary
// installation over the real driver host, with the framed-text drivers'
// simulated meters or the fake driver behind the ports.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "testing/MeterInstall.h"
#include "testing/MeterTestEnvironment.h"
#include "VelCom32/VelCom32.h"
#include "VelMeter/VelMeter.h"
#include "drivers/framedtext/tests/sim/FramedMeterSimulator.h"
#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"
#include "platform/sys/OleDate.h"
#include "testing/LoadedDriver.h"

namespace velmeter::testsupport {

using namespace VELMETERLib;
using platform::com::ComPtr;

// Readings newest first, one a day at noon in June 2024.
inline std::vector<std::string> Readings(int n)
{
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) {
        char date[16];
        std::snprintf(date, sizeof date, "2406%02d", 28 - i);
        lines.push_back(beacon::framedtext::sim::resultLine(80 + i, "1200", date, 0));
    }
    return lines;
}

class CoMeterEndToEndTest : public ::testing::Test {
protected:
    // The Solenne simulator behind `port`, the other ports as `present` says.
    void Solenne(int port, const std::set<int>& present = {})
    {
        Simulate(kSolenne, kSolenneDriver, port, present);
    }
    void Simulate(const MeterProfile& profile, const InstalledDriver& driver, int port, const std::set<int>& present)
    {
        env.Simulate(profile, driver, port, present);
    }
    void Fake(const std::string& script)
    {
        env.Ports({1});
        install = std::make_unique<MeterInstall>(std::vector<InstalledDriver>{{"VelFAKE32.so", "Fake Meter"}});
        install->FakeScript(script);
    }
    ComPtr<IConnection> Create()
    {
        ComPtr<IConnection> object;
        EXPECT_EQ(object.CreateInstance(CLSID_CoMeter), S_OK);
        return object;
    }
    void Connect(ComPtr<IConnection>& object, std::int16_t port)
    {
        std::int32_t changed = -1;
        ASSERT_EQ(object->Connect(&port, &changed), S_OK);
    }
    // Downloads blood-glucose results; the count, or -1 when the download failed.
    int Download(const ComPtr<IConnection>& object, std::vector<_S_DIARY_DATA>* out = nullptr)
    {
        _S_DIARY_DATA* records = nullptr;
        std::int16_t count = 0;
        const HRESULT hr = object.As<IDownload>()->GetBGMeas(&records, &count, 12.0);
        if (out && records) out->assign(records, records + count);
        CoTaskMemFree(records);
        return FAILED(hr) ? -1 : count;
    }
    // Skips the test while the driver host answers `call` with E_NOTIMPL.
    bool HostLacks(const std::function<HRESULT(VELCOM32Lib::ICom32*)>& call)
    {
        ComPtr<VELCOM32Lib::ICom32> host;
        EXPECT_EQ(host.CreateInstance(VELCOM32Lib::CLSID_Com32), S_OK);
        return host && call(host.Get()) == E_NOTIMPL;
    }

    MeterTestEnvironment env;
    std::unique_ptr<FramedMeterSimulator>& meter = env.meter;
    std::unique_ptr<MeterInstall>& install = env.install;
};

} // namespace velmeter::testsupport
