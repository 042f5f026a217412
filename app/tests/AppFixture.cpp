/*
 * Gives each test its own copy of an installed application tree, and starts and stops the
 * application on it. The tree is laid out once by the install script and shared between test
 * processes under a file lock; SetUp copies its registry hive, database and lock file and points
 * the machine's registry values at the copies. This has to happen before Start or a store helper
 * runs, as they work on the copied data. The store helpers go through WithStores, which opens the
 * database access and initializes the patient store with its key, and they report failure as id 0.
 */
#include "AppFixture.h"

#include "VelDBAccess/VelDBAccess.h"
#include "VelImportExport/VelImportExport.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "app/shell/frame/CWndSplashScreen.h"
#include "app/shell/navigation/CNavigation.h"
#include "app/shell/views/CDocPatient.h"
#include "app/shell/views/RecordUtilities.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/db/Connection.h"
#include "platform/sys/OleDate.h"
#include "testing/DatabaseSnapshot.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace app_testing {
namespace {

// An unset variable gives an empty string; building a std::string from the null that getenv
// returns would be undefined.
std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Looks only at regular files directly in the folder. An empty or unreadable folder gives the
// smallest possible time, so an existing stamp then counts as current.
fs::file_time_type NewestIn(const fs::path& folder)
{
    fs::file_time_type newest = fs::file_time_type::min();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec)) newest = std::max(newest, entry.last_write_time(ec));
    return newest;
}

// Quotes a path for the shell, so blanks and $ reach the command unchanged. The text must not
// contain a single quote, which would end the quoting.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

} // namespace

// Returns the folder of the installed tree, or an empty string with the reason in why.
std::string InstalledRoot(std::string& why)
{
    const fs::path bin = Env("BEACON_BIN_DIR");
    // With BEACON_BIN_DIR=/work/build/bin the build folder is /work/build and the tree
    // /work/build/tests/VelBeaconRoot. A trailing slash would make parent_path drop only the
    // slash.
    const fs::path build = bin.parent_path();
    const std::string root = (build / "tests" / "VelBeaconRoot").string();
    // One test at a time lays the tree out; the others wait and use it.
    const int lock = ::open((root + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Waits until no other process holds the lock. O_CLOEXEC keeps the install script from
    // inheriting the descriptor, which would hold the lock beyond the close below.
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        why = "cannot lock " + root + ".lock";
        return {};
    }
    const fs::path stamp = root + ".done";
    std::error_code ec;
    // The tree is reused while its stamp is at least as new as the newest file in bin. A rebuilt
    // binary or a missing stamp leads to a new installation.
    const bool current = fs::exists(stamp, ec) && fs::last_write_time(stamp, ec) >= NewestIn(bin);
    if (!current) {
        const std::string command = "env -u BEACON_REGISTRY_DIR BEACON_BUILD_DIR=" + Quote(build.string()) +
                                    " BEACON_ROOT=" + Quote(root) + " XDG_CONFIG_HOME=" + Quote(root + "/config") +
                                    " bash " + Quote(Env("BEACON_SOURCE_DIR") + "/scripts/install.sh") + " > " +
                                    Quote(root + ".log") + " 2>&1";
        const int status = std::system(command.c_str());
        // The script must have ended by itself with code 0; death by a signal counts as failure.
        // No stamp is written then, so the next caller tries again.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            why = "the install script failed, see " + root + ".log";
            ::close(lock);
            return {};
        }
        ::close(::open(stamp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        // Stamped only after the script succeeded and before the lock is released, so a waiting
        // process finds the tree complete and current.
        fs::last_write_time(stamp, fs::file_time_type::clock::now(), ec);
    }
    ::close(lock);
    return root;
}

void AppFixture::SetUp()
{
    std::string why;
    root = InstalledRoot(why);
    ASSERT_FALSE(root.empty()) << why;
    // The machine hive of the tree with this test's folder and database in it.
    ASSERT_EQ(platform::sys::CopyFile(root + "/Registry/Machine.reg", registry.MachineHive(), false), ERROR_SUCCESS);
    ASSERT_EQ(platform::sys::CreateDirectories(machine.File("Bin")), ERROR_SUCCESS);
    ASSERT_EQ(platform::sys::CreateDirectories(machine.File("Data")), ERROR_SUCCESS);
    ASSERT_EQ(platform::sys::CopyFile(root + "/Data/Beacon.db", DatabasePath(), false), ERROR_SUCCESS);
    ASSERT_EQ(platform::sys::CopyFile(root + "/Data/Beacon.lock", LockPath(), false), ERROR_SUCCESS);
    // These values go into the hive copied above, so the copy has to come first.
    SetMachineString("TargetDir", "PATH", machine.Path());
    SetMachineString("Database", "Path", DatabasePath());
    SetMachineString("Database", "Lock", LockPath());
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    program = Program();
}

void AppFixture::TearDown()
{
    if (app) {
        if (QWidget* frame = app->GetFrame()) frame->hide(); // no close: that would ask about a backup
        app->ExitInstance();
        app.reset();
    }
    HideSplashScreen(true);
    platform::gdi::SetScreenDeviceCaps(std::nullopt);
    ::unsetenv("XDG_RUNTIME_DIR");
}

bool AppFixture::Start()
{
    app = std::make_unique<RecordingApp>(program);
    // Must be set before InitInstance, so that the replies are already there for anything asked
    // during start-up.
    app->replies = replies;
    const bool started = app->InitInstance();
    if (!started) app->ExitInstance();
    return started;
}

std::string AppFixture::Log() const { return beacon::testing::ReadFile(machine.File("Bin/ErrorLog.txt")); }

// A failed ASSERT leaves only this function. The caller runs on with the failure recorded.
void AppFixture::SetMachineString(const std::string& subKey, const std::string& name, const std::string& value)
{
    ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kAppKey + "\\" + subKey, name, value),
              ERROR_SUCCESS);
}

void AppFixture::SetMachineDword(const std::string& subKey, const std::string& name, DWORD value)
{
    ASSERT_EQ(platform::registry::RegPutDword(HKEY_LOCAL_MACHINE, kAppKey + "\\" + subKey, name, value),
              ERROR_SUCCESS);
}

// Runs work only if both the database access and the patient store are ready, and otherwise skips
// it without a message. Callers therefore start from an id of 0, which stays when work did not
// run.
void AppFixture::WithStores(const std::function<void()>& work)
{
    using platform::com::ComPtr;
    ComPtr<VELDBACCESSLib::IAccess> access;
    DWORD key = 0;
    if (access.CreateInstance(VELDBACCESSLib::CLSID_CoDatabaseAccess) != S_OK || access->Open(&key) != S_OK) return;
    {
        // The inner block releases the initializer before the access it was given the key of is
        // closed.
        ComPtr<VELMETAPATIENTLib::IMetaPatientInit> init;
        if (init.CreateInstance(VELMETAPATIENTLib::CLSID_CoMetaPatient) == S_OK && init->Initialize(key) == S_OK)
            work();
    }
    access->Close(key);
}

std::uint32_t AppFixture::StorePatient(const char* firstName, const char* lastName)
{
    std::uint32_t id = 0;
    WithStores([&] { id = SavePatient(firstName, lastName); });
    return id;
}

// Returns Ann's id only if both patients were stored and the export succeeded, else 0.
std::uint32_t AppFixture::StoreAnnAndBobAndExportAnn(const std::string& file)
{
    using platform::com::ComPtr;
    std::uint32_t ann = 0;
    WithStores([&] {
        ann = SavePatient("Ann", "Able", platform::sys::MakeDate(1970, 5, 17));
        ComPtr<VELMETAPATIENTLib::IMetaPatient> patient;
        ComPtr<IUnknown> unknown;
        ComPtr<VELIMPORTEXPORTLib::IOrvSnapExport> exporter;
        ComPtr<VELIMPORTEXPORTLib::ILocale> locale;
        platform::com::Bstr path(file);
        // The order is binding: each step uses what an earlier one created, and || stops at the
        // first failure. Bob is stored before the export, so the database holds a patient besides
        // the one exported.
        if (ann == 0 || SavePatient("Bob", "Baker") == 0 ||
            patient.CreateInstance(VELMETAPATIENTLib::CLSID_CoMetaPatient) != S_OK || patient->Open(ann) != S_OK ||
            patient.As(unknown) != S_OK || exporter.CreateInstance(VELIMPORTEXPORTLib::CLSID_CoKJFFile) != S_OK ||
            exporter.As(locale) != S_OK || locale->SetLocale(1033) != S_OK ||
            exporter->Export(path.Get(), VELORVIADATALib::DATERANGE_ALL, 0.0, 0.0, unknown.Get()) != S_OK)
            ann = 0;
    });
    return ann;
}

std::string AppFixture::Rows(const std::string& path)
{
    auto connection = platform::db::Connection::create();
    // Set before open, so the connection is opened for reading only.
    connection->setMode(platform::db::ConnectMode::Read);
    connection->open(path);
    std::string rows = beacon_testing::DatabaseSnapshot(connection);
    connection->close();
    return rows;
}

std::string AppFixture::OpenPatient() const
{
    // No application, no navigation and no document all end in "(none)".
    CDocPatient* document = app && app->GetNavigation() ? app->GetNavigation()->GetDocument() : nullptr;
    return document ? document->GetTitle() : std::string("(none)");
}

// Needs the stores opened by WithStores. Returns the new patient's id, or 0 as soon as one step
// fails.
std::uint32_t AppFixture::SavePatient(const char* firstName, const char* lastName, DATE born)
{
    using platform::com::ComPtr;
    ComPtr<VELMETAPATIENTLib::IMetaPatient> patient;
    ComPtr<VELMETAPATIENTLib::IPatient> personal;
    platform::com::Bstr first(firstName), last(lastName);
    VELMETAPATIENTLib::_S_PATIENT_INFO info{};
    info.pszFirstName = first.Get();
    info.pszLastName = last.Get();
    info.dtDateOfBirth = born;
    // A second record, because the strings in info belong to the Bstr objects above, while those
    // in stored are released by FreePatientInfo. One record for both would mix the two owners.
    VELMETAPATIENTLib::_S_PATIENT_INFO stored{};
    std::uint32_t id = 0;
    if (patient.CreateInstance(VELMETAPATIENTLib::CLSID_CoMetaPatient) == S_OK && patient->OpenNew() == S_OK &&
        patient.As(personal) == S_OK && personal->PutPatientInfo(&info) == S_OK && patient->Save() == S_OK &&
        personal->GetPatientInfo(&stored) == S_OK) {
        id = stored.orvyPatientID;
        FreePatientInfo(stored);
    }
    return id;
}

} // namespace app_testing
