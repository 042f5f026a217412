// The installer's database step: creates the database and the lock file
// where the registry points, keeps what is there, refuses to touch a file
// that is not a database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

#include "platform/db/Recordset.h"
#include "platform/registry/RegKey.h"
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
