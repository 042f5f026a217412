#pragma once
// Tests that measure or draw text need the application object of a graphical
// program. Call EnsureGuiApplication() from a fixture before using fonts.
#include <QGuiApplication>

namespace beacon_testing {

inline void EnsureGuiApplication()
{
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "beacon-tests";
    static char* argv[] = {name, nullptr};
    // Deliberately never destroyed: tearing the application down during
    // static destruction races Qt's own global objects.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

} // namespace beacon_testing
