#pragma once
// The libraries of a test installation the host must refuse to load or to
// take for a driver, each with the number and text its error object gives.
#include <cstdint>

namespace velcom32::testsupport {

struct RefusedDriver {
    const char* driver;
    std::int16_t number;
    const char* message;
};

inline constexpr RefusedDriver kRefusedDrivers[] = {
    {"VelNONE32.so", 202, "Could not load the meter DLL, File was not found."},
    {"none/VelFAKE32.so", 203, "Could not load the meter DLL, Path was not found."},
    {"VelFAKEOPEN32.so", 205,
     "Could not load the meter DLL, Attempt was made to dynamically link to a task, or there was a sharing or "
     "network-protection error."},
    {"VelTEXT32.so", 211,
     "Could not load the meter DLL, Executable file was invalid. Either it was not a Windows application or "
     "there was an error in the .EXE image."},
    {"VelFAKEUNRESOLVED32.so", 220,
     "Could not load the meter DLL, Dynamic-link library (DLL) file was invalid. One of the DLLs required to "
     "run this application was corrupt."},
    {"VelFAKENOKEY32.so", 106, "VelFAKENOKEY32.so is not a Meter DLL from JXC"},
    {"VelFAKENOONLINE32.so", 106, "VelFAKENOONLINE32.so is not a Meter DLL from JXC"},
};

} // namespace velcom32::testsupport
