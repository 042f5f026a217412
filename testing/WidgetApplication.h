#pragma once
// Widget tests need the application object of a widget program; fixtures call
// EnsureWidgetApplication() before making widgets.
#include "testing/GuiApplication.h"

#include <QApplication>

namespace beacon_testing {

inline void EnsureWidgetApplication()
{
    EnsureApplication<QApplication>();
}

} // namespace beacon_testing
