/*
 * Sets up and tears down the process-wide state that meter code reads: registry values, BEACON_COM
 * variables and a fixed clock. The constructor leaves every port missing; Simulate and
 * SimulateTessera then put a meter behind one port and build an installation, while OpenPatient
 * adds a database and the COM objects that work on it. A failed Require throws, and the destructor
 * releases things in order of dependency.
 */
#include "testing/MeterTestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "VelMetaPatient/VelMetaPatient.h"
#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/registry/RegKey.h"
#include "testing/LoadedDriver.h"

#include <stdexcept>

namespace velmeter::testsupport {

namespace {

// Must match the time given to clock_ in the constructor, because Log() splits the log on this
// exact text.
const char* const kStamp = "12/14/2026\t09:30:00\t";
const char* const kTargetKey = "SOFTWARE\\Corvane\\Beacon\\CurrentVersion\\TargetDir";

std::string ComVariable(int port) { return "BEACON_COM" + std::to_string(port); }

void Require(bool ok, const std::string& what)
{
    if (!ok) throw std::runtime_error("MeterTestEnvironment: " + what);
}

// Loads a COM server from the build and registers it in the test's registry.
void RegisterBuilt(platform::sys::Library& library, const std::string& file)
{
    if (!library.IsLoaded())
        Require(library.Load(std::string(std::getenv("BEACON_BIN_DIR")) + "/" + file) == ERROR_SUCCESS,
                library.ErrorText());
    auto registerServer = library.Function<DllRegisterServerFn>("DllRegisterServer");
    Require(registerServer && registerServer() == S_OK, "cannot register " + file);
}

} // namespace

// The registry member is built before this body runs, so PATH is written to the test's registry.
// Ports({}) then gives all four variables a missing path rather than leaving them unset.
MeterTestEnvironment::MeterTestEnvironment() : clock_(platform::sys::MakeDate(2026, 12, 14, 9, 30, 0))
{
    std::filesystem::create_directories(root_.File("Bin"));
    platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kTargetKey, "PATH", root_.Path());
    Ports({});
}

MeterTestEnvironment::~MeterTestEnvironment()
{
    // The patient goes before its database, the meter's line before the installation.
    patient = nullptr;
    startUpObject_ = nullptr;
    systemData_ = nullptr;
    database_.reset();
    meter.reset();
    tessera.reset();
    install.reset();
    // Environment variables outlast the object, so they are cleared for whatever runs next in the
    // process.
    for (int port = 1; port <= 4; ++port) ::unsetenv(ComVariable(port).c_str());
}

void MeterTestEnvironment::Ports(const std::set<int>& present)
{
    // Bytes held by the earlier pseudo-terminals no longer count in Received(). All four variables
    // are written anew below, including one that pointed at a simulator.
    ptys_.clear();
    for (int port = 1; port <= 4; ++port) {
        if (present.count(port)) {
            ptys_[port] = std::make_unique<platform::serial::PseudoTerminal>();
            Port(port, ptys_[port]->devicePath());
        } else {
            Port(port, root_.File("no-such-port-" + std::to_string(port)));
        }
    }
}

void MeterTestEnvironment::Port(int port, const std::string& devicePath) const
{
    ::setenv(ComVariable(port).c_str(), devicePath.c_str(), 1);
}

std::size_t MeterTestEnvironment::Received(int port) const
{
    // Reading takes the bytes off the terminal, so a second call counts only what arrived in
    // between.
    const auto it = ptys_.find(port);
    if (it == ptys_.end()) return 0;
    std::size_t total = 0;
    std::uint8_t buffer[256];
    while (const std::size_t n = it->second->read(buffer, sizeof buffer, 0)) total += n;
    return total;
}

std::vector<std::string> MeterTestEnvironment::Log() const
{
    const std::string text = beacon::testing::ReadFile(root_.File("Bin/ErrorLog.txt"));
    std::vector<std::string> entries;
    const std::string stamp = kStamp;
    // Cuts at time stamps instead of line ends, so a message of several lines stays one entry and
    // loses only its final line end. A log of stamp, "5", newline, stamp, "6" gives the two
    // entries "5" and "6". Text before the first stamp is ignored, and a log without stamps gives
    // an empty list.
    for (std::size_t at = text.find(stamp); at != std::string::npos;) {
        const std::size_t start = at + stamp.size();
        const std::size_t next = text.find(stamp, start);
        std::string entry = text.substr(start, next == std::string::npos ? std::string::npos : next - start);
        if (!entry.empty() && entry.back() == '\n') entry.pop_back();
        entries.push_back(entry);
        at = next;
    }
    return entries;
}

void MeterTestEnvironment::Simulate(const MeterProfile& profile, const InstalledDriver& driver, int port,
                                    const std::set<int>& present)
{
    // Ports() must come first: it rewrites all four variables and would undo the simulator's path
    // set by pointComAt.
    Ports(present);
    meter = std::make_unique<FramedMeterSimulator>(profile);
    beacon::testing::pointComAt(port, meter->devicePath(), false);
    install = std::make_unique<MeterInstall>(std::vector<InstalledDriver>{driver});
}

void MeterTestEnvironment::SimulateTessera(int port, const std::string& languageFile, const std::set<int>& present)
{
    Ports(present);
    tessera = std::make_unique<beacon::tessera::sim::TesseraMeterSimulator>(beacon::tessera::sim::Line::PseudoTerminal);
    beacon::testing::pointComAt(port, tessera->devicePath(), false);
    install = std::make_unique<MeterInstall>(std::vector<InstalledDriver>{kTesseraDriver});
    // The driver finds its language file beside the path it is listed under.
    const std::string driver = install->Bin() + "/" + kTesseraDriver.file;
    // Overwrites the bare file name that MeterInstall listed with the full path in Bin, the folder
    // the language file is then written to.
    platform::registry::RegPutString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\VELCOM32\\" + kTesseraDriver.meter,
                                     "Driver", driver);
    std::ofstream(install->Bin() + "/VelTSRLG.dat", std::ios::binary) << languageFile;
}

void MeterTestEnvironment::OpenPatient(const char* first, const char* middle, const char* last)
{
    using namespace VELMETAPATIENTLib;
    // Objects of an earlier call are released while their database still exists, since the
    // assignment below destroys it.
    patient = nullptr;
    startUpObject_ = nullptr;
    systemData_ = nullptr;
    database_ = std::make_unique<beacon::testing::TempBeaconDatabase>(false);
    // The log stays where Log() reads it.
    platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kTargetKey, "PATH", root_.Path());
    RegisterBuilt(patientServer_, "VelMetaPatient.so");
    RegisterBuilt(systemServer_, "VelOrviaData.so");
    RegisterBuilt(controls_, "PelControls.so");
    const DWORD key = database_->OpenBroker();
    Require(key != 0, "cannot open the broker");
    // As the program does at start-up: one object initialised with the key serves all.
    Require(startUpObject_.CreateInstance(CLSID_CoMetaPatient) == S_OK && startUpObject_->Initialize(key) == S_OK,
            "cannot initialise the patient store");
    Require(systemData_.CreateInstance(VELORVIADATALib::CLSID_CoOrviaData) == S_OK &&
                systemData_->Initialize(key) == S_OK,
            "cannot initialise the system data store");
    platform::com::ComPtr<IPatient> personal;
    // This object is of the same class as startUpObject_ but is not given the key itself, so it
    // has to come after the Initialize call above.
    Require(patient.CreateInstance(CLSID_CoMetaPatient) == S_OK && patient->OpenNew() == S_OK &&
                patient.As(personal) == S_OK,
            "cannot open a new patient");
    // The info record holds bare pointers into these strings, so they must live until
    // PutPatientInfo has returned.
    platform::com::Bstr firstName(first), middleInitial(middle), lastName(last);
    _S_PATIENT_INFO info{};
    info.pszFirstName = firstName.Get();
    info.pszMiddleInitial = middleInitial.Get();
    info.pszLastName = lastName.Get();
    Require(personal->PutPatientInfo(&info) == S_OK && patient->Save() == S_OK, "cannot save the patient");
}

} // namespace velmeter::testsupport
