#pragma once
// Registers the control library in the test's registry as the installation
// does, so dialogs can create its controls by class id.
#include "platform/com/Activation.h"
#include "platform/sys/Library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace shell_testing {

inline void RegisterControls()
{
    static platform::sys::Library controls;
    if (!controls.IsLoaded()) {
        ASSERT_EQ(controls.Load(std::string(std::getenv("BEACON_BIN_DIR")) + "/PelControls.so"), 0u);
    }
    auto registerServer = reinterpret_cast<DllRegisterServerFn>(controls.Symbol("DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    ASSERT_EQ(registerServer(), S_OK);
}

} // namespace shell_testing
