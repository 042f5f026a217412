#pragma once
// What the tests of the program's report settings window share: a view that
// draws nothing, to key the window's pages by, and the registration of a
// module from the build's Bin folder.
#include "platform/com/Activation.h"
#include "platform/sys/Library.h"
#include "platform/ui/CView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace page_testing {

class TestView : public platform::ui::CView {
public:
    void OnDraw(platform::gdi::CDC*) override {}
};

// Loads module `name` into `library` and registers its classes.
inline void Register(platform::sys::Library& library, const std::string& name)
{
    ASSERT_EQ(library.Load(std::string(std::getenv("BEACON_BIN_DIR")) + "/" + name), 0u) << library.ErrorText();
    auto registerServer = reinterpret_cast<DllRegisterServerFn>(library.Symbol("DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    ASSERT_EQ(registerServer(), S_OK) << name;
}

} // namespace page_testing
