// VelBeacon: the main program. It runs the application object: start-up,
// the event loop while the main frame is open, shut-down.
#include "app/CAppOrvia.h"

#include "platform/sys/BrokenPipes.h"
#include "platform/sys/Library.h"
#include "platform/sys/ProcessMemory.h"
#include "platform/ui/Application.h"
#include "platform/ui/EndRequests.h"

#include <clocale>

int main(int argc, char** argv)
{
    // Every showing of a report reads its whole range and paints it again:
    // memory freed after one showing serves the next instead of coming back
    // as fresh pages.
    platform::sys::KeepFreedMemoryForReuse();
    // A reader that went away (a second start that gave up, a print server
    // that ended) fails the write to it; it never ends the program.
    platform::sys::IgnoreBrokenPipes();
    platform::ui::Application application(argc, argv);
    // Stored and exchanged numbers never follow the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    CAppOrvia app(platform::sys::ModuleFileName(nullptr));
    // A shutdown, a logout, a closed terminal or Ctrl+C ends the program as
    // File > Exit does: nothing told done is lost and the database is let go.
    platform::ui::EndRequests endRequests([&app](int signal) { app.EndAsked(signal); });
    int result = 0;
    if (app.InitInstance() && !endRequests.Requested()) result = platform::ui::Application::exec();
    app.ExitInstance();
    return result;
}
