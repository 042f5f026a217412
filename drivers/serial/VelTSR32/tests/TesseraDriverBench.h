#pragma once
// The test build of VelTSR32 loaded with dlopen on COM9, a simulated
// Tessera on the in-memory pair behind it, and the JX_ functions of the
// pump-side tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "drivers/serial/VelTSR32/tests/sim/TesseraMeterSimulator.h"
#include "testing/LoadedDriver.h"
#include "testing/TempRegistry.h"

namespace beacon::tessera {

inline constexpr int16_t kBenchPort = 9;

struct DriverBench {
    DriverBench() : meter(sim::Line::Memory)
    {
        testing::pointComAt(kBenchPort, meter.devicePath(), true);
        drv = std::make_unique<testing::LoadedDriver>("../TestBin/VelTSR32_simunlock");
        putTimeBlocks = drv->get<PFN_JX_PutTimeBlocks>("JX_PutTimeBlocks");
        getTimeBlocks = drv->get<PFN_JX_GetTimeBlocks>("JX_GetTimeBlocks");
        getDiary = drv->get<PFN_JX_GetDiaryDefaults>("JX_GetDiaryDefaults");
        putDiary = drv->get<PFN_JX_PutDiaryDefaults>("JX_PutDiaryDefaults");
        getProfiles = drv->get<PFN_JX_GetBasalProfiles>("JX_GetBasalProfiles");
        putProfiles = drv->get<PFN_JX_PutBasalProfiles>("JX_PutBasalProfiles");
        getBolus = drv->get<PFN_JX_GetBolus>("JX_GetBolus");
    }
    void online()
    {
        char driverName[JX_NAME_SIZE] = {}, meterName[JX_NAME_SIZE] = {};
        ASSERT_EQ(drv->getMtrOnline(driverName, kBenchPort, meterName), 0) << drv->lastErrorText();
    }
    // The eight "E" slots: start HHMM00 and the diary fields after it.
    void setSlots(const char* tail)
    {
        for (int i = 1; i <= 8; ++i)
            meter.setSetup("E," + std::to_string(i), Start(i) + tail);
    }
    static std::string Start(int i) { return (i < 5 ? "0" : "") + std::to_string(2 * i + 1) + "0000"; }
    size_t sent() const { return meter.commands().size(); }

    testing::TempRegistry registry;
    sim::TesseraMeterSimulator meter;
    std::unique_ptr<testing::LoadedDriver> drv;
    PFN_JX_PutTimeBlocks putTimeBlocks = nullptr;
    PFN_JX_GetTimeBlocks getTimeBlocks = nullptr;
    PFN_JX_GetDiaryDefaults getDiary = nullptr;
    PFN_JX_PutDiaryDefaults putDiary = nullptr;
    PFN_JX_GetBasalProfiles getProfiles = nullptr;
    PFN_JX_PutBasalProfiles putProfiles = nullptr;
    PFN_JX_GetBolus getBolus = nullptr;
};

} // namespace beacon::tessera
