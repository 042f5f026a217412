#pragma once
// A test's own installation of the legacy object model: a temporary registry
// with the JXComObj server registered in it, a data folder written by the
// fixture generator with the settings pointing at it, and a gateway created
// by ProgID and opened on database 7. Messages for the user are recorded.
// Tables are read back with SQLite's own API.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "JXComObj/JXComObj.h"
#include "legacy/testing/LegacyFixture.h"
#include "legacy/testing/TableFileSql.h"
#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/FileFaults.h"
#include "platform/sys/Library.h"
#include "platform/sys/UserMessage.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

namespace legacy::testing {

class LegacyServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(server.Load(ServerPath()), ERROR_SUCCESS) << server.ErrorText();
        auto registerServer = server.Function<DllRegisterServerFn>("DllRegisterServer");
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
        WriteData();
        LegacyFixture::WriteSettings(DataFolder());
        if (openGateway) {
            ASSERT_EQ(OpenGateway(gateway), S_OK);
        }
    }

    virtual void WriteData() { patients = LegacyFixture::Write(DataFolder(), description); }

    static std::string ServerPath() { return std::string(std::getenv("BEACON_BIN_DIR")) + "/JXComObj.so"; }
    std::string DataFolder() const { return dir.File("data"); }
    std::string TableFile(const std::string& table, bool shared = false) const
    {
        return DataFolder() + "/" + (shared ? "" : LegacyFixture::DatabaseFolder(description.databaseId) + "/") +
               table + ".DB";
    }

    // A gateway created by ProgID, set to the fixture's database and opened.
    HRESULT OpenGateway(platform::com::ComPtr<JXCOMOBJLib::IComLorantDB>& db)
    {
        if (FAILED(db.CreateInstance("LorantPro.ComLorantDB"))) return E_FAIL;
        db->SetDBID(description.databaseId);
        return db->Init();
    }

    // Removes a value of the older program's settings key.
    static void DeleteSetting(const char* name)
    {
        platform::registry::RegKey key;
        ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kLegacySettingsKey, KEY_ALL_ACCESS), ERROR_SUCCESS);
        key.DeleteValue(name);
    }

    template <class I>
    platform::com::ComPtr<I> Create(const char* progId)
    {
        platform::com::ComPtr<I> object;
        EXPECT_EQ(object.CreateInstance(progId), S_OK) << progId;
        return object;
    }

    // A patient object of the older program for patient `id`, bound to the gateway.
    platform::com::ComPtr<JXCOMOBJLib::IPatient> PatientObject(LONG id)
    {
        auto patient = Create<JXCOMOBJLib::IPatient>("LorantPro.Patient");
        patient->SetID(id, gateway.Get());
        return patient;
    }

    // Rows of a query on one table file, each field as text ("NULL" for blank).
    static std::vector<std::vector<std::string>> Rows(const std::string& file, const std::string& sql)
    {
        try {
            return legacy::testing::QueryTableFile(file, sql);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            return {};
        }
    }
    // The first field of each row.
    static std::vector<std::string> FirstColumn(const std::string& file, const std::string& sql)
    {
        std::vector<std::string> result;
        for (const auto& row : Rows(file, sql)) result.push_back(row.empty() ? "" : row[0]);
        return result;
    }
    static std::string Value(const std::string& file, const std::string& sql)
    {
        auto rows = Rows(file, sql);
        return rows.empty() || rows[0].empty() ? "<no row>" : rows[0][0];
    }
    // While the answer lives, writing table `table` back fails, as a full
    // disk would fail it, whenever its new rows hold one matching `condition`.
    static std::unique_ptr<platform::sys::ScopedFileFault> RefuseRows(const std::string& table,
                                                                      const std::string& condition)
    {
        return std::make_unique<platform::sys::ScopedFileFault>(
            [table, condition](platform::sys::FileOperation operation, const std::string& from,
                               const std::string& to) -> DWORD {
                if (operation != platform::sys::FileOperation::Move || to.size() < table.size() + 3 ||
                    to.substr(to.size() - table.size() - 3) != table + ".DB")
                    return ERROR_SUCCESS;
                const auto rows =
                    legacy::testing::QueryTableFile(from, "SELECT COUNT(*) FROM " + table + " WHERE " + condition, table);
                return rows.at(0).at(0) == "0" ? ERROR_SUCCESS : ERROR_DISK_FULL;
            });
    }
    static void Exec(const std::string& file, const std::string& sql)
    {
        try {
            legacy::testing::ExecTableFile(file, sql);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }

    beacon::testing::TempRegistry registry;
    beacon::testing::TempDir dir;
    // Private folders the gateway makes land in the test's own folder.
    beacon::testing::ScopedEnv temp{"TMPDIR", dir.Path().c_str()};
    std::vector<std::string> messages;
    platform::sys::ScopedUserMessageHandler recorder{[this](const std::string& text) { messages.push_back(text); }};
    platform::sys::Library server;
    FixtureDescription description;
    std::vector<FixturePatient> patients;
    bool openGateway = true;
    platform::com::ComPtr<JXCOMOBJLib::IComLorantDB> gateway;
};

} // namespace legacy::testing
