// The database on a full data disk: the broker opens it as it did before a
// record named its holder, on a disk that takes no more bytes but still a
// file (the record is made without its content, and the name it was made
// under tells whose it is): reading works, a save is refused as a full disk
// and Exit leaves nothing beside the lock file. Where not even a file can
// be made, the start is refused, and the refusal says the disk is full.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "VelDBAccess/VelDBAccess.h"
#include "platform/db/DatabaseHold.h"
#include "platform/db/DbError.h"
#include "platform/db/DbInterfaces.h"
#include "platform/sys/Files.h"
#include "testing/FullDisk.h"
#include "testing/TempBeaconDatabase.h"

namespace {

// What the child tells by its exit code.
enum Outcome : int {
    kOpenedReadRefusedSaveLeftNothing = 0,
    kRefusedAsAFullDisk = 1,
    kOpenRefused = 10,
    kOpenedAsIfItHadRoom,
    kReadFailed,
    kSaveLandedOrOtherwiseRefused,
    kLeftBeside,
    kRefusedOtherwise,
};

struct FullDiskCase {
    const char* name;
    bool noFreeFiles;
    int outcome;
};

class FullDataDisk : public ::testing::TestWithParam<FullDiskCase> {
protected:
    int Step(bool noFreeFiles)
    {
        DWORD key = 0;
        const HRESULT opened = install.Broker()->Open(&key);
        if (noFreeFiles) {
            if (SUCCEEDED(opened)) return kOpenedAsIfItHadRoom;
            const auto refusal = platform::db::DatabaseHold::lastRefusal(install.LockPath());
            return refusal && refusal->diskFull() ? kRefusedAsAFullDisk : kRefusedOtherwise;
        }
        if (FAILED(opened)) return kOpenRefused;
        platform::com::ComPtr<VELDBACCESSLib::IConnections> connections;
        IUnknown* lent = nullptr;
        if (install.Broker()->QueryInterface(connections.ReleaseAndGetAddressOf()) != S_OK ||
            connections->GetConnection(key, VELDBACCESSLib::SERVER_SIDE_CURSOR, &lent) != S_OK)
            return kReadFailed;
        auto connection = platform::db::connectionOf(lent);
        try {
            auto rs = platform::db::Recordset::create();
            rs->open("SELECT count(*) FROM PATIENT", connection, platform::db::CursorType::Static,
                     platform::db::LockType::ReadOnly, platform::db::CommandType::Text);
            if (rs->eof()) return kReadFailed;
        } catch (const platform::db::DbError&) {
            return kReadFailed;
        }
        try {
            connection->execute("INSERT INTO PATIENT (PatientID, LastName) VALUES ('FULL', 'Disk')");
            return kSaveLandedOrOtherwiseRefused;
        } catch (const platform::db::DbError& e) {
            if (!platform::db::isDiskFull(e)) return kSaveLandedOrOtherwiseRefused;
        }
        connection.reset();
        if (install.Broker()->Close(key) != S_OK) return kLeftBeside;
        for (const auto& entry : std::filesystem::directory_iterator(platform::sys::DirectoryOf(install.LockPath())))
            if (entry.path().filename().string().rfind("Beacon.lock.holder", 0) == 0) return kLeftBeside;
        return kOpenedReadRefusedSaveLeftNothing;
    }

    beacon::testing::TempBeaconDatabase install;
};

TEST_P(FullDataDisk, StartsAsBeforeOrIsRefusedAsAFullDisk)
{
    const FullDiskCase& c = GetParam();
    const int outcome = beacon::testing::RunOnAFullDisk(platform::sys::DirectoryOf(install.DatabasePath()),
                                                        c.noFreeFiles, [&] { return Step(c.noFreeFiles); });
    if (outcome == beacon::testing::kNoMounts) GTEST_SKIP() << "no right to mount a small file system";
    EXPECT_EQ(outcome, c.outcome) << install.ErrorLog();
}

INSTANTIATE_TEST_SUITE_P(Cases, FullDataDisk,
                         ::testing::Values(FullDiskCase{"NoRoomForBytes", false, kOpenedReadRefusedSaveLeftNothing},
                                           FullDiskCase{"NoRoomForAFile", true, kRefusedAsAFullDisk}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
