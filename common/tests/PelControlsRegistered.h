#pragma once
// The control library registered into a temporary registry, so that the
// wrappers create its controls by class id as the program does.
#include "platform/com/Activation.h"
#include "platform/sys/Library.h"

#include "testing/TempRegistry.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class PelControlsRegistered : public ::testing::Test {
protected:
    PelControlsRegistered() { beacon_testing::EnsureWidgetApplication(); }
    void SetUp() override
    {
        static platform::sys::Library module;
        if (!module.IsLoaded()) {
            ASSERT_EQ(module.Load(std::string(std::getenv("BEACON_BIN_DIR")) + "/PelControls.so"), 0u);
        }
        auto registerServer = reinterpret_cast<DllRegisterServerFn>(module.Symbol("DllRegisterServer"));
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
    }

    beacon::testing::TempRegistry registry;
};
