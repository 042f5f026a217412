// The store's questions to the access broker: the database file's path.
#include <gtest/gtest.h>

#include "data/common/CCommonDatabase.h"
#include "store/SystemDatabase.h"
#include "testing/TempBeaconDatabase.h"

using namespace OrviaData;

namespace {

TEST(SystemDatabase, DatabasePathFromTheBroker)
{
    beacon::testing::TempBeaconDatabase installation;
    const DWORD key = installation.OpenBroker();
    ASSERT_NE(key, 0u);
    ASSERT_EQ(CCommonDatabase::SetAccessKey(key), S_OK);
    std::string path;
    ASSERT_EQ(SystemDatabase::GetDatabasePath(path), S_OK);
    EXPECT_EQ(path, installation.DatabasePath());

    // The registry no longer names the database.
    installation.DeleteDatabaseValue("Path");
    path = "unchanged";
    EXPECT_EQ(SystemDatabase::GetDatabasePath(path), E_ADO_COULD_NOT_CONNECT);
    EXPECT_EQ(path, "unchanged");
    EXPECT_NE(installation.ErrorLog().find("E_ADO_COULD_NOT_CONNECT\tUnable to get database path from Registry."),
              std::string::npos)
        << installation.ErrorLog();
}

} // namespace
