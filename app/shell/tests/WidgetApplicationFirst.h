#pragma once
// A fixture base that makes the application object before the fixture's
// widget members, so that each test also runs alone in its own process.
#include "testing/WidgetApplication.h"

struct WidgetApplicationFirst {
    WidgetApplicationFirst() { beacon_testing::EnsureWidgetApplication(); }
};
