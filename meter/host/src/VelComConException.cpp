/*
 * Builds the exceptions the host raises for its own failures around a driver, each pairing a fixed
 * number with its text. Load failures are the exception: their number is computed from the
 * loader's reason and their text is looked up in a table.
 */
#include "VelComConException.h"

#include "drivers/api/JxDriverApi.h"

namespace velcom32 {

namespace {

// One row of the table that LoadFailure searches; the gaps in the reasons are numbers without a
// text.
struct LoadReason {
    int reason;
    const char* text;
};

// The loader's failure reasons; the host raises 200 + reason.
constexpr LoadReason kLoadReasons[] = {
    {0, "System was out of memory, executable file was corrupt, or relocations were invalid."},
    {2, "File was not found."},
    {3, "Path was not found."},
    {5, "Attempt was made to dynamically link to a task, or there was a sharing or network-protection error."},
    {6, "Library required separate data segments for each task."},
    {8, "There was insufficient memory to start the application."},
    {10, "Windows version was incorrect."},
    {11, "Executable file was invalid. Either it was not a Windows application or there was an error in the .EXE "
         "image."},
    {12, "Application was designed for a different operating system."},
    {13, "Application was designed for MS-DOS 4.0."},
    {14, "Type of executable file was unknown."},
    {15, "Attempt was made to load a real-mode application (developed for an earlier version of Windows)."},
    {16, "Attempt was made to load a second instance of an executable file containing multiple data segments that "
         "were not marked read-only."},
    {19, "Attempt was made to load a compressed executable file. The file must be decompressed before it can be "
         "loaded."},
    {20, "Dynamic-link library (DLL) file was invalid. One of the DLLs required to run this application was "
         "corrupt."},
    {21, "Application requires 32-bit extensions."},
};

// The number of a library that fails the authenticity check.
constexpr std::int16_t kNotADriverNumber = 106;

} // namespace

VelComConException VelComConException::FunctionNotAvailable()
{
    return VelComConException(JX_ERR_DLL_NOT_AVAILABLE, JX_TEXT_NOT_AVAILABLE);
}

// The name is put directly before the fixed text, so any blank between them has to come from that
// text.
VelComConException VelComConException::NotADriver(const std::string& driverName)
{
    return VelComConException(kNotADriverNumber, driverName + JX_TEXT_NOT_A_DRIVER);
}

VelComConException VelComConException::BufferTooSmall()
{
    return VelComConException(JX_ERR_DLL_BUFFER_TOO_SMALL, JX_TEXT_BUFFER_TOO_SMALL);
}

// Reason 2 gives number 202 and "Could not load the meter DLL, File was not found."; reason 4 has
// no row and gives 204 with the opening words alone.
VelComConException VelComConException::LoadFailure(int reason)
{
    std::string text = "Could not load the meter DLL, ";
    // The loop runs on after a match, so the reasons in the table must stay distinct or two texts
    // would be joined.
    for (const LoadReason& known : kLoadReasons) {
        if (known.reason == reason) {
            text += known.text;
        }
    }
    // The number is 16 bits wide, so a reason above 32567 would not fit.
    return VelComConException(static_cast<std::int16_t>(200 + reason), text);
}

} // namespace velcom32
