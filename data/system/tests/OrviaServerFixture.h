#pragma once
// A test's own installation (registry, folders, a fresh database and the
// access broker) with the VelOrviaData server registered in it, so that
// objects are created by class identifier the way every client creates them.
// As the main program does at start-up, SetUp opens the database and
// initialises one system data object with the key, which serves every object
// created afterwards. Error-log lines land in the installation's Bin folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/Activation.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/locale/Locale.h"
#include "platform/com/ComPtr.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/Library.h"
#include "testing/ScopedEnv.h"
#include "testing/TempBeaconDatabase.h"

namespace OrviaData::testing {

// The user's default locale comes from LC_ALL: tests set it for a scope.
using beacon::testing::ScopedEnv;

class OrviaServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(server.Load(serverPath), ERROR_SUCCESS) << server.ErrorText();
        auto registerServer = server.Function<DllRegisterServerFn>("DllRegisterServer");
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
        key = installation.OpenBroker();
        ASSERT_NE(key, 0u);
        ASSERT_TRUE(InitializedStore());
    }

    static std::string BinDir() { return std::getenv("BEACON_BIN_DIR"); }
    static std::string ServerPath() { return BinDir() + "/VelOrviaData.so"; }
    std::string ErrorLog() const { return installation.ErrorLog(); }

    // Before SetUp: the test uses a copy of the server in the installation's
    // Bin folder with its English bundles, and copies of the US English one
    // as the bundles of the given locales.
    void UseServerCopy(std::initializer_list<platform::locale::LCID> locales)
    {
        namespace fs = std::filesystem;
        const fs::path bin = fs::path(installation.Root()) / "Bin";
        fs::copy_file(ServerPath(), bin / "VelOrviaData.so");
        for (const char* bundle : {"VelOrviaDataENU.rcc", "VelOrviaDataENG.rcc"})
            fs::copy_file(BinDir() + "/" + bundle, bin / bundle);
        for (platform::locale::LCID locale : locales)
            fs::copy_file(BinDir() + "/VelOrviaDataENU.rcc",
                          bin / (std::string("VelOrviaData") + platform::locale::LanguageCode(locale) + ".rcc"),
                          fs::copy_options::overwrite_existing);
        serverPath = (bin / "VelOrviaData.so").string();
    }

    // Straight access to the test's database, beside the store.
    void Execute(const std::string& sql, std::initializer_list<platform::db::Value> parameters = {})
    {
        Database().execute(sql, parameters);
    }
    // The rows of a query, each as its values.
    std::vector<std::vector<platform::db::Value>> Rows(const std::string& sql)
    {
        auto set = platform::db::Recordset::create();
        set->open(sql, DatabaseShared(), platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
                  platform::db::CommandType::Text);
        std::vector<std::vector<platform::db::Value>> rows;
        for (; !set->eof(); set->moveNext()) {
            rows.emplace_back();
            for (int i = 0; i < set->fieldCount(); ++i) rows.back().push_back(set->value(i));
        }
        return rows;
    }

    template <class I>
    platform::com::ComPtr<I> Create(REFCLSID clsid)
    {
        platform::com::ComPtr<I> object;
        EXPECT_EQ(object.CreateInstance(clsid), S_OK);
        return object;
    }
    // A system data object initialised with the key, as the main program keeps one.
    platform::com::ComPtr<VELORVIADATALib::IOrvDataInit> InitializedStore()
    {
        auto store = Create<VELORVIADATALib::IOrvDataInit>(VELORVIADATALib::CLSID_CoOrviaData);
        EXPECT_EQ(store->Initialize(key), S_OK);
        return store;
    }

    beacon::testing::TempBeaconDatabase installation;
    std::string serverPath = ServerPath();
    platform::sys::Library server;
    DWORD key = 0;

private:
    platform::db::Connection& Database() { return *DatabaseShared(); }
    const std::shared_ptr<platform::db::Connection>& DatabaseShared()
    {
        if (!database) {
            database = platform::db::Connection::create();
            database->open(installation.DatabasePath());
        }
        return database;
    }
    std::shared_ptr<platform::db::Connection> database;
};

} // namespace OrviaData::testing
