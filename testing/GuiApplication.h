#pragma once
// Tests that measure or draw text need the application object of a graphical
// program. Call EnsureGuiApplication() from a fixture before using fonts
// (EnsureWidgetApplication() of WidgetApplication.h before making widgets).
#include <QGuiApplication>

namespace beacon_testing {

// Makes the process's application object of the kind, on the offscreen
// platform unless another is named, once.
template <class Application>
void EnsureApplication()
{
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "beacon-tests";
    static char* argv[] = {name, nullptr};
    // Deliberately never destroyed: tearing the application down during
    // static destruction races Qt's own global objects.
    static Application* app = new Application(argc, argv);
    (void)app;
}

inline void EnsureGuiApplication()
{
    EnsureApplication<QGuiApplication>();
}

} // namespace beacon_testing
