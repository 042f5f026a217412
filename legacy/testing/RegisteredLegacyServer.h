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
        if (FAILED(gateway.CreateInstance("LorantPro.ComLorantDB"))) return {};
        gateway->SetDBID(description.databaseId);
        if (gateway->Init() != S_OK) return {};
        return patients;
    }

    beacon::testing::TempRegistry registry;
    beacon::testing::TempDir dir;
    beacon::testing::ScopedEnv temp{"TMPDIR", dir.Path().c_str()};
    platform::sys::Library server;
};

} // namespace legacy::testing
