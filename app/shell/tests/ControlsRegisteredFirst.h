#pragma once
// A fixture base that gives the test its own registry and registers the
// control library there before the fixture's widget members are made, for
// windows that host its controls from birth (the grids' scroll bar).
#include "app/shell/tests/PelControlsRegistration.h"
#include "testing/TempRegistry.h"

struct ControlsRegisteredFirst {
    ControlsRegisteredFirst() { shell_testing::RegisterControls(); }
    beacon::testing::TempRegistry registry;
};
