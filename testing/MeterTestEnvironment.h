#pragma once
// What every meter test stands on: its own registry whose target folder
// holds the error log, a clock fixed at 14 December 2026 09:30, and
// BEACON_COM1 to BEACON_COM4 each set to a pseudo-terminal or a missing path
// (programs the test starts inherit them). On request it also installs the
// driver host and the meter object (MeterInstall), puts a simulated
// framed-text meter on a pseudo-terminal behind a port, and opens a patient
// on a fresh database in the same registry.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "VelMetaPatient/ProfileInterfaces.h"
#include "VelOrviaData/VelOrviaData.h"
#include "drivers/framedtext/tests/sim/FramedMeterSimulator.h"
#include "drivers/serial/VelTSR32/tests/sim/TesseraMeterSimulator.h"
#include "platform/com/ComPtr.h"
#include "platform/serial/PseudoTerminal.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Library.h"
#include "testing/MeterInstall.h"
#include "testing/TempBeaconDatabase.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

namespace velmeter::testsupport {

using beacon::framedtext::sim::FramedMeterSimulator;
using beacon::framedtext::sim::MeterProfile;

// The simulated meters' profiles: what their configuration and set-up items hold.
inline const MeterProfile kSolenne = {
    {{"1", "SW2.01"}, {"2", "HW1"}, {"3", "AB1234567890"}, {"4", "540"}, {"5", "42"}, {"6", "500"}, {"7", "X7"}},
    {{"1", "240131"}, {"2", "083000"}, {"3", "mg/dL"}},
    {'C', 'S', 'R', '`', 'a', 0x0C}};

inline const MeterProfile kRavel = {
    {{"1", "R1.0"}, {"3", "SN42"}, {"4", "2200"}, {"5", "30"}, {"6", "1000"}, {"7", "R7"}},
    {{"1", "240131"}, {"2", "083000"}, {"3", "mmol/L"}, {"4", "70"}, {"5", "180"}},
    {'C', 'S', '`', 'a', 0x0C, 'Z'}};

inline const InstalledDriver kSolenneDriver = {"VelSLN32.so", "Glimra Solenne"};
inline const InstalledDriver kRavelDriver = {"VelRVL32.so", "Glimra Ravel"};
// The Tessera driver built with the simulator's unlock, installed as the driver.
inline const InstalledDriver kTesseraDriver = {"VelTSR32.so", "Glimra Tessera", "../TestBin/VelTSR32_simunlock.so"};

class MeterTestEnvironment {
public:
    MeterTestEnvironment();
    ~MeterTestEnvironment();
    MeterTestEnvironment(const MeterTestEnvironment&) = delete;
    MeterTestEnvironment& operator=(const MeterTestEnvironment&) = delete;

    // A pseudo-terminal behind each port in `present`, a missing path behind the others.
    void Ports(const std::set<int>& present);
    // Points one port at a device path (a simulated meter's line).
    void Port(int port, const std::string& devicePath) const;
    // How many bytes reached the pseudo-terminal behind `port` (0 for none there).
    std::size_t Received(int port) const;
    // The log's entries without their time stamps: "code<TAB>message" each.
    std::vector<std::string> Log() const;
    // The installation root (the log lies in its Bin/).
    const std::string& Root() const { return root_.Path(); }

    // The simulated meter of `profile` behind `port`, the other ports as
    // `present` says, and an installation listing `driver` (in `meter` and
    // `install`, which replace earlier ones).
    void Simulate(const MeterProfile& profile, const InstalledDriver& driver, int port,
                  const std::set<int>& present = {});
    // The simulated Tessera on a pseudo-terminal behind `port` (in `tessera`,
    // replacing an earlier one), the other ports as `present` says, an
    // installation listing the Tessera driver, and `languageFile` as the
    // language file beside it.
    void SimulateTessera(int port, const std::string& languageFile, const std::set<int>& present = {});

    // A fresh database in this registry with the patient and system data
    // stores and the control library registered, and a new patient of these
    // names saved and open (`patient`). The error log stays in Root()'s Bin/.
    void OpenPatient(const char* first = "Ann", const char* middle = "", const char* last = "Archer");
    // The database of OpenPatient.
    beacon::testing::TempBeaconDatabase& Database() const { return *database_; }

    beacon::testing::TempRegistry registry;
    std::unique_ptr<FramedMeterSimulator> meter;
    std::unique_ptr<beacon::tessera::sim::TesseraMeterSimulator> tessera;
    std::unique_ptr<MeterInstall> install;
    platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatient> patient;

private:
    beacon::testing::TempDir root_;
    platform::sys::ScopedClock clock_;
    std::map<int, std::unique_ptr<platform::serial::PseudoTerminal>> ptys_;
    std::unique_ptr<beacon::testing::TempBeaconDatabase> database_;
    platform::sys::Library patientServer_, systemServer_, controls_;
    platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatientInit> startUpObject_;
    platform::com::ComPtr<VELORVIADATALib::IOrvDataInit> systemData_;
};

} // namespace velmeter::testsupport
