/*
 * Copies built libraries into a temporary Bin, lists each driver under its meter name, then loads
 * the copied servers and runs their own registration. The driver key and an empty script are in
 * place before either server registers.
 */
#include "testing/MeterInstall.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/com/Activation.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/Library.h"
#include "testing/LoadedDriver.h"

namespace velmeter::testsupport {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kInstallationKey = 0x5EC0A7E1u;

// The ASSERT macros return from this function only, so after a failed load the constructor still
// goes on to its next step.
void RegisterServer(const fs::path& module)
{
    platform::sys::Library library;
    ASSERT_EQ(library.Load(module.string()), ERROR_SUCCESS) << library.ErrorText();
    auto registerServer = library.Function<DllRegisterServerFn>("DllRegisterServer");
    ASSERT_NE(registerServer, nullptr) << module;
    EXPECT_EQ(registerServer(), S_OK) << module;
}

} // namespace

MeterInstall::MeterInstall(const std::vector<InstalledDriver>& drivers, bool registerHost)
{
    const fs::path bin = fs::path(root_.Path()) / "Bin";
    fs::create_directories(bin);
    const fs::path built = std::getenv("BEACON_BIN_DIR");
    for (const char* file : {"VelDrvHost", "VelCom32.so", "VelMeter.so"}) fs::copy_file(built / file, bin / file);
    int sortOrder = 1;
    for (const InstalledDriver& driver : drivers) {
        // A file name that begins with VelFAKE comes from the fake driver's folder, any other from
        // the build's. A source such as ../TestBin/x.so is resolved against that folder and lands
        // under the driver's own name.
        const fs::path from = driver.file.rfind("VelFAKE", 0) == 0 ? fs::path(VELMETER_FAKEDRIVER_DIR) : built;
        fs::copy_file(from / (driver.source.empty() ? driver.file : driver.source), bin / driver.file);
        const std::string key = "SOFTWARE\\Corvane\\VELCOM32\\" + driver.meter;
        platform::registry::RegPutString(HKEY_LOCAL_MACHINE, key, "Driver", driver.file);
        platform::registry::RegPutDword(HKEY_LOCAL_MACHINE, key, "SortOrder", static_cast<DWORD>(sortOrder++));
    }
    beacon::testing::writeDriverKey(kInstallationKey);
    FakeScript("");
    if (registerHost) RegisterServer(bin / "VelCom32.so");
    RegisterServer(bin / "VelMeter.so");
}

MeterInstall::~MeterInstall() { ::unsetenv("BEACON_FAKEDRIVER_SCRIPT"); }

std::string MeterInstall::Bin() const { return root_.File("Bin"); }

void MeterInstall::FakeScript(const std::string& text) const
{
    // The stream is a temporary that closes at the semicolon, so the text is written out before
    // the variable names the file.
    const std::string path = root_.File("fake-script.txt");
    std::ofstream(path) << text;
    ::setenv("BEACON_FAKEDRIVER_SCRIPT", path.c_str(), 1);
}

} // namespace velmeter::testsupport
