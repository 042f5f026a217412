#pragma once
// A temporary installation of the legacy object model for benchmarks: its
// own registry and folder (TMPDIR pointed there), the server library built
// beside the program registered, and a generated database whose patients
// have `logbookRowsPerPatient` logbook rows each, opened through `gateway`.
#include "JXComObj/JXComObj.h"
#include "legacy/testing/LegacyFixture.h"
#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"
#include "platform/sys/Library.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace legacy::testing {

struct RegisteredLegacyServer {
    // The written patients; empty when the server, the database or the
    // gateway's start failed.
    std::vector<FixturePatient> Install(const FixtureDescription& description,
                                        platform::com::ComPtr<JXCOMOBJLib::IComLorantDB>& gateway)
    {
        if (server.Load(std::string(std::getenv("BEACON_BIN_DIR")) + "/JXComObj.so") != ERROR_SUCCESS) return {};
        auto registerServer = server.Function<DllRegisterServerFn>("DllRegisterServer");
        if (!registerServer || registerServer() != S_OK) return {};
        auto patients = LegacyFixture::Write(dir.File("data"), description);
        LegacyFixture::WriteSettings(dir.File("data"));
        if (!OpenInstalled(description.databaseId, gateway)) return {};
        return patients;
    }

    // In a program started for a first run (testing/bench/FirstRun.h), which
    // inherits the installation's registry and folder: the gateway of the
    // database installed, opened as a user's program opens it.
    static bool OpenInstalled(long databaseId, platform::com::ComPtr<JXCOMOBJLib::IComLorantDB>& gateway)
    {
        if (FAILED(gateway.CreateInstance("LorantPro.ComLorantDB"))) return false;
        gateway->SetDBID(databaseId);
        return gateway->Init() == S_OK;
    }

    beacon::testing::TempRegistry registry;
    beacon::testing::TempDir dir;
    beacon::testing::ScopedEnv temp{"TMPDIR", dir.Path().c_str()};
    platform::sys::Library server;
};

} // namespace legacy::testing
