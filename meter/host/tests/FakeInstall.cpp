/*
 * Lays out a throwaway Bin folder and points the fake driver at a script file through a
 * process-wide environment variable, so the instance made last steers the driver. Order matters in
 * the constructor: VelFAKE32.so must be in Bin before its two copies are made from it. The driver
 * reads the script anew for each answer, so tests can change it between calls.
 */
#include "FakeInstall.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace velcom32::testsupport {

namespace fs = std::filesystem;

FakeInstall::FakeInstall()
{
    fs::create_directories(bin_ = fs::path(root_.Path()) / "Bin");
    const char* builtBin = std::getenv("BEACON_BIN_DIR");
    if (!builtBin) {
        throw std::runtime_error("BEACON_BIN_DIR is not set");
    }
    fs::copy_file(fs::path(builtBin) / "VelDrvHost", bin_ / "VelDrvHost");
    fs::copy_file(fs::path(builtBin) / "VelCom32.so", bin_ / "VelCom32.so");
    for (const char* name : {"VelFAKE32.so", "VelFAKENOKEY32.so", "VelFAKENOONLINE32.so", "VelFAKEUNRESOLVED32.so", "VelFAKEPLAIN32.so"}) {
        fs::copy_file(fs::path(VELCOM32_FAKEDRIVER_DIR) / name, bin_ / name);
    }
    // A second genuine driver, and one any user could replace.
    fs::copy_file(bin_ / "VelFAKE32.so", bin_ / "VelFAKETWO32.so");
    fs::copy_file(bin_ / "VelFAKE32.so", bin_ / "VelFAKEOPEN32.so");
    ::chmod((bin_ / "VelFAKEOPEN32.so").c_str(), 0777);
    // Exists under a library's name but cannot be loaded, unlike a missing file.
    std::ofstream(bin_ / "VelTEXT32.so") << "not a library";
    fs::create_directories(store_ = fs::path(root_.Path()) / "store");
    script_ = fs::path(root_.Path()) / "script.txt";
    Script("");
    ::setenv("BEACON_FAKEDRIVER_SCRIPT", script_.c_str(), 1);
}

FakeInstall::~FakeInstall() { ::unsetenv("BEACON_FAKEDRIVER_SCRIPT"); }

// The temporary stream truncates the file and closes it within the statement, so the text is
// complete before the next driver call.
void FakeInstall::Script(const std::string& text) const { std::ofstream(script_) << text; }

} // namespace velcom32::testsupport
