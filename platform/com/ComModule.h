#pragma once
// The module object of a server library: what registration needs to know
// about the library the calling code lives in (its instance handle).
#include "platform/sys/Library.h"

namespace platform::com {

class ComModule {
public:
    explicit ComModule(HINSTANCE instance) : instance_(instance) {}
    HINSTANCE GetModuleInstance() const { return instance_; }

private:
    HINSTANCE instance_;
};

// The module object of the library that calls it (one per library).
[[gnu::visibility("hidden")]] inline const ComModule& ThisComModule()
{
    static const ComModule module(sys::ThisModule());
    return module;
}

} // namespace platform::com
