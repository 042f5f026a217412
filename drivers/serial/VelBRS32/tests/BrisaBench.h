#pragma once
// What a Brisa-family test stands on: its own registry, a simulated meter
// on COM6 and the driver (VelBRS32 or VelBRP32) loaded as the host loads
// it. On a pseudo-terminal pauses are dropped and time-outs shortened; on
// the in-memory pair the clock is virtual and every value of the protocol
// holds.

#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drivers/serial/VelBRS32/tests/sim/BrisaMeterSimulator.h"
#include "testing/LoadedDriver.h"
#include "testing/TempRegistry.h"

namespace beacon::brisa {

inline constexpr int16_t kTestPort = 6;

inline const char* driverFor(sim::Model model) { return model == sim::Model::BrisaPlus ? "VelBRP32" : "VelBRS32"; }

struct BrisaBench {
    explicit BrisaBench(sim::Model model, sim::Line line = sim::Line::PseudoTerminal, const char* driver = nullptr)
        : meter(model, line)
    {
        testing::pointComAt(kTestPort, meter.devicePath(), line == sim::Line::Memory);
        drv = std::make_unique<testing::LoadedDriver>(driver ? driver : driverFor(model));
        setPower = drv->get<PFN_JX_SetPower>("JX_SetPower");
        resetMtr = drv->get<PFN_JX_ResetMtr>("JX_ResetMtr");
        getParameterSetup = drv->get<PFN_JX_GetParameterSetup>("JX_GetParameterSetup");
    }

    // The protocol's own time-outs on the pseudo-terminal, for a test that
    // counts the driver's tries: on a loaded machine an echo can come later
    // than a shortened time-out, and each miss is a try more.
    static void protocolTimeouts() { ::setenv("BEACON_SERIAL_TIMEOUT_PERCENT", "100", 1); }

    int32_t online(std::string* meterName = nullptr, std::string* driverName = nullptr)
    {
        char d[JX_NAME_SIZE] = "x", m[JX_NAME_SIZE] = "x";
        const int32_t result = drv->getMtrOnline(d, kTestPort, m);
        if (meterName) *meterName = m;
        if (driverName) *driverName = d;
        return result;
    }
    std::string config(int16_t item)
    {
        char text[JX_TEXT_BUFFER_SIZE] = {};
        return drv->getMtrConfig(item, text) == 0 ? text : "(failed)";
    }
    std::string setup(int16_t item)
    {
        char text[JX_TEXT_BUFFER_SIZE] = {};
        return drv->getMtrSetup(item, text) == 0 ? text : "(failed)";
    }
    // JX_GetMeasData of MP_BG into `count` records of all days.
    int32_t download(std::vector<MEASUREMENTREC>& records, int16_t& count, int32_t flags = 0, JX_HWND progress = 0)
    {
        records.assign(static_cast<size_t>(count > 0 ? count : 0), MEASUREMENTREC{});
        int16_t days = -1;
        return drv->getMeasData(MP_BG, &count, &days, records.data(), 0, progress, flags);
    }
    void expectError(int16_t classId, int16_t number, const char* text = nullptr) const
    {
        drv->expectError(classId, number, text);
    }

    testing::TempRegistry registry;
    sim::BrisaMeterSimulator meter;
    std::unique_ptr<testing::LoadedDriver> drv;
    PFN_JX_SetPower setPower = nullptr;
    PFN_JX_ResetMtr resetMtr = nullptr;
    PFN_JX_GetParameterSetup getParameterSetup = nullptr;
};

} // namespace beacon::brisa
