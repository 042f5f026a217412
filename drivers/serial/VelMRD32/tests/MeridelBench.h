#pragma once
// What a VelMRD32 test stands on: its own registry, a simulated Meridel on
// COM5 and the driver loaded as the host loads it. On a pseudo-terminal the
// protocol's time-outs hold and pauses are dropped; on the in-memory pair
// the clock is virtual and every value of the protocol holds.

#include <stdlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drivers/serial/VelMRD32/tests/sim/MeridelMeterSimulator.h"
#include "testing/LoadedDriver.h"
#include "testing/TempRegistry.h"

namespace beacon::meridel {

inline constexpr int16_t kTestPort = 5;

struct MeridelBench {
    explicit MeridelBench(int kind, sim::Line line = sim::Line::PseudoTerminal) : meter(kind, line)
    {
        testing::pointComAt(kTestPort, meter.devicePath(), line == sim::Line::Memory);
        ::unsetenv("BEACON_SERIAL_TIMEOUT_PERCENT");
        drv = std::make_unique<testing::LoadedDriver>("VelMRD32");
        resetMtr = drv->get<PFN_JX_ResetMtr>("JX_ResetMtr");
        putMeasData = drv->get<PFN_JX_PutMeasData>("JX_PutMeasData");
        deleteParameterData = drv->get<PFN_JX_DeleteParameterData>("JX_DeleteParameterData");
    }

    // JX_GetMtrOnline on COM5; 0 on success.
    int32_t online()
    {
        char driverName[JX_NAME_SIZE] = {}, meterName[JX_NAME_SIZE] = {};
        return drv->getMtrOnline(driverName, kTestPort, meterName);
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
    // JX_GetMeasData of MP_BG for up to `count` records of all days.
    int32_t download(std::vector<MEASUREMENTREC>& records, int16_t count = 480, int32_t flags = 0)
    {
        records.assign(static_cast<size_t>(count), MEASUREMENTREC{});
        int16_t days = -1;
        const int32_t result = drv->getMeasData(MP_BG, &count, &days, records.data(), 0, 0, flags);
        records.resize(static_cast<size_t>(count));
        return result;
    }
    void expectError(int16_t classId, int16_t number, const char* text = nullptr) const
    {
        drv->expectError(classId, number, text);
    }

    testing::TempRegistry registry;
    sim::MeridelMeterSimulator meter;
    std::unique_ptr<testing::LoadedDriver> drv;
    PFN_JX_ResetMtr resetMtr = nullptr;
    PFN_JX_PutMeasData putMeasData = nullptr;
    PFN_JX_DeleteParameterData deleteParameterData = nullptr;
};

inline MEASUREMENTREC hostRecord(const char* date, const char* time, float value, int32_t flags = 0)
{
    MEASUREMENTREC r{};
    std::memcpy(r.date, date, 8);
    std::memcpy(r.time, time, 6);
    r.value = value;
    r.range = IR_INRANGE;
    r.flags = flags;
    return r;
}

inline std::string dateOf(const MEASUREMENTREC& r) { return std::string(r.date, 8) + " " + std::string(r.time, 6); }

} // namespace beacon::meridel
