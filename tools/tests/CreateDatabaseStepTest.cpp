// The installer's database step: creates the database and the lock file
// where the registry points, keeps what is there, refuses to touch a file
// that is not a database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

#include "platform/db/Recordset.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/Files.h"
#include "testing/DatabaseFileFaults.h"
#include "testing/FileCallFaults.h"
#include "testing/TempRegistry.h"

namespace {

const std::string kDatabaseKey = "SOFTWARE\\Corvane\\Beacon\\CurrentVersion\\Database";

class CreateDatabaseStep : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(root.File("Bin")); }
    int install()
    {
        const std::string command =
            "'" + std::string(std::getenv("BEACON_BIN_DIR")) + "/VelInstall' '" + root.Path() + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string registryValue(const char* name)
    {
        std::string value;
        EXPECT_EQ(platform::registry::RegGetString(HKEY_LOCAL_MACHINE, kDatabaseKey, name, value), ERROR_SUCCESS);
        return value;
    }
    std::shared_ptr<platform::db::Connection> open(const std::string& path)
    {
        auto c = platform::db::Connection::create();
        c->open(path);
        return c;
    }
    long physicians(const std::shared_ptr<platform::db::Connection>& c)
    {
        auto rs = platform::db::Recordset::create();
        rs->open("PHYSICIAN", c, platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
                 platform::db::CommandType::Table);
        return rs->recordCount();
    }

    beacon::testing::TempRegistry registry;
    beacon::testing::TempDir root;
};

TEST_F(CreateDatabaseStep, CreatesDatabaseAndLockWhereTheRegistryPoints)
{
    ASSERT_EQ(install(), 0);
    const std::string path = registryValue("Path");
    EXPECT_EQ(path, root.File("Data/Beacon.db"));
    auto c = open(path);
    EXPECT_EQ(physicians(c), 0);
    auto lock = platform::db::Connection::create();
    lock->setMode(platform::db::ConnectMode::ShareExclusive);
    lock->open(registryValue("Lock"));
    EXPECT_TRUE(lock->isOpen());
}

TEST_F(CreateDatabaseStep, InstallingAgainKeepsTheStoredRows)
{
    ASSERT_EQ(install(), 0);
    const std::string path = registryValue("Path");
    open(path)->execute("INSERT INTO PHYSICIAN (LastName) VALUES ('Keep')");
    ASSERT_EQ(install(), 0);
    EXPECT_EQ(physicians(open(path)), 1);
}

// The lock file's making cut at each call of the engine's (its writes,
// syncs and the removal of its journal), in both models of what a power cut
// keeps of names: the engine's journal beside the lock file goes with the
// next installation, which leaves the lock file a database; files the
// clinic made with names alike stay.
TEST_F(CreateDatabaseStep, WhatACutMakingOfTheLockLeftGoesWithTheNextInstallation)
{
    using beacon::testing::CallFault;
    ASSERT_EQ(install(), 0);
    const std::string lock = registryValue("Lock"), folder = platform::sys::DirectoryOf(lock);
    const std::string journal = lock + "-journal";
    beacon::testing::UseFaultableDatabaseFiles();
    // The states that leave the journal, one per model: the installer runs
    // once over each.
    for (const CallFault fault : beacon::testing::kEveryPowerCut) {
        SCOPED_TRACE(beacon::testing::CallFaultName(fault));
        bool left = false;
        for (int nth = 1; !left; ++nth) {
            std::filesystem::remove(lock);
            std::filesystem::remove(journal);
            if (!beacon::testing::RunWithCallFault(folder, nth, fault, [&] { platform::db::createDatabase(lock); }))
                break;
            left = std::filesystem::exists(journal) && std::filesystem::exists(lock);
        }
        ASSERT_TRUE(left) << "a cut leaves the journal beside the lock file";
        const std::string lookAlike = root.WriteFile("Data/Beacon.lock-journal-copy", "the clinic's");
        ASSERT_EQ(install(), 0);
        EXPECT_FALSE(std::filesystem::exists(journal));
        EXPECT_EQ(beacon::testing::ReadFile(lookAlike), "the clinic's");
        auto opened = platform::db::Connection::create();
        opened->setMode(platform::db::ConnectMode::ShareExclusive);
        opened->open(lock);
        EXPECT_NO_THROW(opened->execute("SELECT count(*) FROM sqlite_master"));
    }
}

TEST_F(CreateDatabaseStep, AFileThatIsNoDatabaseIsLeftAloneAndReported)
{
    platform::registry::RegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kDatabaseKey), ERROR_SUCCESS);
    const std::string path = root.WriteFile("patients.txt", "not a database");
    ASSERT_EQ(key.SetString("Path", path), ERROR_SUCCESS);
    ASSERT_EQ(key.Close(), ERROR_SUCCESS); // writes the value for the installer's process
    EXPECT_EQ(install(), 1);
    EXPECT_EQ(beacon::testing::ReadFile(path), "not a database");
}

} // namespace
