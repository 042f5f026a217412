// The record that names the database's holder, cut by a power cut at each
// file call of a start, a save, a restore, a revert and Exit, under both
// models of what a cut keeps of names: what was written unsynced is lost,
// and so is what the program wrote beside the file seam's back (a file no
// call named is one nothing says was synced). The next start on this
// workstation opens the database without asking, settles what the ended
// process left beside the lock file (and logs it), and leaves only its own
// record, which Exit removes. The same when each call of a start or of Exit
// fails instead (a broken medium, a full disk) and the program goes on.
#include "OrviaServerFixture.h"

#include <algorithm>
#include <filesystem>

#include "platform/com/Bstr.h"
#include "platform/sys/Files.h"
#include "testing/DatabaseFileFaults.h"
#include "testing/FileCallFaults.h"
#include "testing/TempDir.h"
#include "testing/UnsyncedNames.h"

using namespace VELORVIADATALib;
using beacon::testing::CallFault;
using Names = std::vector<std::string>;

namespace {

enum class Act { Start, Save, Restore, Revert, Exit };

struct CutCase {
    const char* name;
    Act act;
    CallFault model;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class HolderRecordCuts : public OrviaData::testing::OrviaServerFixture, public ::testing::WithParamInterface<CutCase> {
protected:
    void SetUp() override
    {
        beacon::testing::UseFaultableDatabaseFiles();
        OrviaServerFixture::SetUp();
        current = this;
        store = InitializedStore();
        restore = Create<IRestore>(CLSID_CoBackupRestore);
        VELDBACCESSLib::_S_DB_RESTORE_APP_INFO info{&key, &Reinitialize};
        ASSERT_EQ(restore.As<VELDBACCESSLib::IBkupRstorInit>()->Initialize(&info), S_OK);
        data = platform::sys::DirectoryOf(installation.DatabasePath());
        record = installation.LockPath() + ".holder";
        beacon::testing::UnsyncedNames::Process().WatchUnseen(record);
    }
    void TearDown() override
    {
        beacon::testing::UnsyncedNames::Process().WatchUnseen({});
        restore = nullptr;
        Exit();
        current = nullptr;
    }

    static HRESULT Reinitialize() { return current->store->Initialize(current->key); }

    HRESULT Start()
    {
        const HRESULT opened = installation.Broker()->Open(&key);
        if (FAILED(opened)) key = 0;
        return SUCCEEDED(opened) ? store->Initialize(key) : opened;
    }
    void Exit()
    {
        if (key != 0) installation.Broker()->Close(key);
        key = 0;
    }
    void Save()
    {
        platform::com::Bstr first("Ann"), last("Saved");
        _S_PHYSICIAN_INFO physician{};
        physician.pszFirstName = first.Get();
        physician.pszLastName = last.Get();
        store.As<IPhysicians>()->AddNewPhysician(&physician);
    }
    HRESULT Restore()
    {
        platform::com::Bstr path(backup);
        return restore->RestoreDatabase(path.Get());
    }

    // What comes before the act in the same process, noted but never cut.
    void Before(Act act)
    {
        if (act == Act::Start) return;
        if (Start() != S_OK) ::_exit(3);
        if (act == Act::Revert && Restore() != S_OK) ::_exit(4);
    }
    void Take(Act act)
    {
        switch (act) {
        case Act::Start: Start(); break;
        case Act::Save: Save(); break;
        case Act::Restore: Restore(); break;
        case Act::Revert: restore->RevertDatabase(); break;
        case Act::Exit: Exit(); break;
        }
    }

    // The files beside the lock file whose names begin with the record's.
    Names RecordFiles() const
    {
        Names names;
        const std::string base = std::filesystem::path(record).filename().string();
        for (const auto& entry : std::filesystem::directory_iterator(data))
            if (entry.path().filename().string().rfind(base, 0) == 0) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static inline HolderRecordCuts* current = nullptr;
    platform::com::ComPtr<IOrvDataInit> store;
    platform::com::ComPtr<IRestore> restore;
    beacon::testing::TempDir files;
    std::string data, record, backup;
};

TEST_P(HolderRecordCuts, TheNextStartOpensWithoutAskingAndLeavesOnlyItsOwnRecord)
{
    namespace fs = std::filesystem;
    const CutCase& c = GetParam();
    backup = files.File("Beacon.bak");
    ASSERT_EQ(restore.As<IBackup>()->BackupDatabase(platform::com::Bstr(backup).Get()), S_OK);
    Exit();
    const std::string start = files.File("start");
    fs::copy(data, start, fs::copy_options::recursive);
    int cuts = 0;
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(std::string(beacon::testing::CallFaultName(c.model)) + " at call " + std::to_string(nth));
        fs::remove_all(data);
        fs::copy(start, data, fs::copy_options::recursive);
        const std::size_t stepLogFrom = ErrorLog().size();
        const bool cut = beacon::testing::RunWithCallFault(
            data, nth, c.model, [&] { Before(c.act); }, [&] { Take(c.act); });
        if (!cut) break;
        ++cuts;
        if (!beacon::testing::IsPowerCut(c.model)) {
            // A start refused says why, never that another program holds the database.
            EXPECT_EQ(ErrorLog().find("held by", stepLogFrom), std::string::npos) << ErrorLog().substr(stepLogFrom);
            // The program ends; what its failed calls left stays.
            restore = nullptr;
            Exit();
        }
        const Names left = RecordFiles();
        const std::size_t logFrom = ErrorLog().size();
        ASSERT_EQ(installation.Broker()->Open(&key), S_OK) << ErrorLog().substr(logFrom);
        if (!left.empty()) {
            EXPECT_NE(ErrorLog().find("\tHOLD SETTLED\t", logFrom), std::string::npos)
                << ::testing::PrintToString(left) << ErrorLog().substr(logFrom);
        }
        EXPECT_EQ(RecordFiles(), Names{"Beacon.lock.holder"}) << ::testing::PrintToString(left);
        Exit();
        EXPECT_EQ(RecordFiles(), Names{});
        if (HasFailure()) break;
        if (!restore) {
            restore = Create<IRestore>(CLSID_CoBackupRestore);
            VELDBACCESSLib::_S_DB_RESTORE_APP_INFO info{&key, &Reinitialize};
            ASSERT_EQ(restore.As<VELDBACCESSLib::IBkupRstorInit>()->Initialize(&info), S_OK);
        }
    }
    EXPECT_GT(cuts, 0);
    RecordProperty("cuts", cuts);
}

const CutCase kCuts[] = {
    {"Start", Act::Start, CallFault::PowerCut},     {"StartJournaled", Act::Start, CallFault::PowerCutJournaled},
    {"Save", Act::Save, CallFault::PowerCut},       {"SaveJournaled", Act::Save, CallFault::PowerCutJournaled},
    {"Restore", Act::Restore, CallFault::PowerCut}, {"RestoreJournaled", Act::Restore, CallFault::PowerCutJournaled},
    {"Revert", Act::Revert, CallFault::PowerCut},   {"RevertJournaled", Act::Revert, CallFault::PowerCutJournaled},
    {"Exit", Act::Exit, CallFault::PowerCut},       {"ExitJournaled", Act::Exit, CallFault::PowerCutJournaled},
    {"StartOnABrokenMedium", Act::Start, CallFault::IoError},
    {"StartOntoAFullDisk", Act::Start, CallFault::DiskFull},
    {"ExitOnABrokenMedium", Act::Exit, CallFault::IoError},
    {"ExitOntoAFullDisk", Act::Exit, CallFault::DiskFull},
};

INSTANTIATE_TEST_SUITE_P(Cuts, HolderRecordCuts, ::testing::ValuesIn(kCuts),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
