#pragma once
// Widget tests need the application object of a widget program, the one the
// program makes (it runs the idle pass); fixtures call
// EnsureWidgetApplication() before making widgets. Tests that include this
// link platform_ui.
#include "testing/GuiApplication.h"

#include "platform/ui/Application.h"

namespace beacon_testing {

inline void EnsureWidgetApplication()
{
    EnsureApplication<platform::ui::Application>();
}

} // namespace beacon_testing
