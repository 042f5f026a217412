#pragma once
// The control module registered into a temporary registry, so that tests
// create its classes by ProgID as a dialog does.
#include "platform/com/Activation.h"
#include "platform/sys/Library.h"

#include "testing/TempRegistry.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class PelControlsFixture : public ::testing::Test {
protected:
    static std::string ModulePath() { return std::string(std::getenv("BEACON_BIN_DIR")) + "/PelControls.so"; }
    // The module's exported entry point `name` (the module stays loaded).
    static void* EntryPoint(const char* name)
    {
        static platform::sys::Library module;
        if (!module.IsLoaded() && module.Load(ModulePath()) != 0) return nullptr;
        return module.Symbol(name);
    }
    PelControlsFixture() { beacon_testing::EnsureWidgetApplication(); }
    void SetUp() override
    {
        auto reg = reinterpret_cast<DllRegisterServerFn>(EntryPoint("DllRegisterServer"));
        ASSERT_NE(reg, nullptr);
        ASSERT_EQ(reg(), S_OK);
    }

    beacon::testing::TempRegistry registry;
};
