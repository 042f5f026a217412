#pragma once
// A test's own installation (registry, folders, a fresh database and the
// access broker) with the VelMetaPatient server registered in it, so that
// objects are created by class identifier the way every client creates them.
// As the main program does at start-up, SetUp initialises one patient object
// with the key, which serves every object created afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "VelMetaPatient/VelMetaPatient.h"
#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/sys/Library.h"
#include "testing/TempBeaconDatabase.h"

namespace MetaPatient::testing {

class PatientServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(server.Load(ServerPath()), ERROR_SUCCESS) << server.ErrorText();
        auto registerServer = server.Function<DllRegisterServerFn>("DllRegisterServer");
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
        key = installation.OpenBroker();
        ASSERT_NE(key, 0u);
        startUpObject = Create<VELMETAPATIENTLib::IMetaPatientInit>(VELMETAPATIENTLib::CLSID_CoMetaPatient);
        ASSERT_TRUE(startUpObject);
        ASSERT_EQ(startUpObject->Initialize(key), S_OK);
    }

    // The system data store registered beside the patient store, as the
    // program runs them (insulin catalogue, display units).
    void RegisterSystemStore()
    {
        ASSERT_EQ(systemServer.Load(BinDir() + "/VelOrviaData.so"), ERROR_SUCCESS) << systemServer.ErrorText();
        auto registerSystem = systemServer.Function<DllRegisterServerFn>("DllRegisterServer");
        ASSERT_NE(registerSystem, nullptr);
        ASSERT_EQ(registerSystem(), S_OK);
    }
    // The system data store registered and initialised with the key, as the
    // program starts it: the diary merge compares insulins through its catalogue.
    void StartSystemStore()
    {
        RegisterSystemStore();
        if (HasFatalFailure()) return;
        auto systemStore = Create<VELORVIADATALib::IOrvDataInit>(VELORVIADATALib::CLSID_CoOrviaData);
        ASSERT_TRUE(systemStore);
        ASSERT_EQ(systemStore->Initialize(key), S_OK);
    }

    static std::string BinDir() { return std::getenv("BEACON_BIN_DIR"); }
    static std::string ServerPath() { return BinDir() + "/VelMetaPatient.so"; }
    std::string ErrorLog() const { return installation.ErrorLog(); }

    template <class I>
    platform::com::ComPtr<I> Create(REFCLSID clsid)
    {
        platform::com::ComPtr<I> object;
        EXPECT_EQ(object.CreateInstance(clsid), S_OK);
        return object;
    }
    // A new patient object asked for interface I.
    template <class I>
    platform::com::ComPtr<I> NewPatient()
    {
        return Create<I>(VELMETAPATIENTLib::CLSID_CoMetaPatient);
    }

    // Stores a new patient through a patient object, as the program does, and
    // returns its id (0 when that failed). Patients need names of their own.
    std::uint32_t StoredPatientId(const char* lastName = "Stored")
    {
        auto patient = NewPatient<VELMETAPATIENTLib::IMetaPatient>();
        platform::com::ComPtr<VELMETAPATIENTLib::IPatient> personal;
        if (!patient || patient->OpenNew() != S_OK || patient.As(personal) != S_OK) return 0;
        platform::com::Bstr first("Ann"), last(lastName);
        VELMETAPATIENTLib::_S_PATIENT_INFO info{};
        info.pszFirstName = first.Get();
        info.pszLastName = last.Get();
        if (personal->PutPatientInfo(&info) != S_OK || patient->Save() != S_OK) return 0;
        VELMETAPATIENTLib::_S_PATIENT_INFO stored{};
        if (personal->GetPatientInfo(&stored) != S_OK) return 0;
        for (BSTR text : {stored.pszPatientID, stored.pszFirstName, stored.pszLastName, stored.pszMiddleInitial,
                          stored.pszAddrLine1, stored.pszAddrLine2, stored.pszCity, stored.pszStateOrProv,
                          stored.pszCountry, stored.pszPostalCode, stored.pszPhone})
            SysFreeString(text);
        return stored.orvyPatientID;
    }

    // The change bits a patient object reports (reading the latest clears them).
    static std::uint32_t LatestChanges(VELMETAPATIENTLib::IMetaPatient* patient)
    {
        std::uint32_t bits = 0;
        EXPECT_EQ(patient->GetLatestChanges(&bits), S_OK);
        return bits;
    }
    static std::uint32_t PendingChanges(VELMETAPATIENTLib::IMetaPatient* patient)
    {
        std::uint32_t bits = 0;
        EXPECT_EQ(patient->GetPendingChanges(&bits), S_OK);
        return bits;
    }

    // Makes the database refuse new rows of `table` once it holds `rows` rows,
    // as a full disk would, until AllowInserts.
    void RefuseInsertsInto(const std::string& table, int rows = 0)
    {
        Execute("CREATE TRIGGER full BEFORE INSERT ON " + Quoted(table) + " WHEN (SELECT COUNT(*) FROM " +
                Quoted(table) + ") >= " + std::to_string(rows) +
                " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    }
    void AllowInserts() { Execute("DROP TRIGGER full"); }

    // Every row of `table`, all columns, in the order of its first column:
    // compared before and after an operation that must change nothing.
    // Names such as "Group" are keywords, so every name is quoted; the table
    // name is bound where the statement allows it.
    std::string TableRows(const std::string& table)
    {
        auto columns = platform::db::Recordset::create();
        columns->open("SELECT name FROM pragma_table_info(?) ORDER BY cid", Database(),
                      platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
                      platform::db::CommandType::Text, {platform::db::Value(table)});
        std::string row, key;
        for (; !columns->eof(); columns->moveNext()) {
            const std::string name = Quoted(columns->value("name").toText());
            if (key.empty()) key = name;
            row += (row.empty() ? "quote(" : " || ',' || quote(") + name + ")";
        }
        if (key.empty()) {
            ADD_FAILURE() << "no table " << table;
            return {};
        }
        return Scalar("SELECT group_concat(r, ';') FROM (SELECT " + row + " AS r FROM " + Quoted(table) + " ORDER BY " +
                      key + ")");
    }
    // `name` as an SQL identifier: in double quotes, each of its own doubled.
    static std::string Quoted(const std::string& name)
    {
        std::string quoted = "\"";
        for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        return quoted + "\"";
    }

    // Straight access to the test's database, beside the server.
    void Execute(const std::string& sql) { Database()->execute(sql); }
    // The first value of a query's first row, as text ("" when there is none).
    std::string Scalar(const std::string& sql)
    {
        auto set = platform::db::Recordset::create();
        set->open(sql, Database(), platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
                  platform::db::CommandType::Text);
        return set->eof() ? std::string() : set->value(0).toText();
    }
    const std::shared_ptr<platform::db::Connection>& Database()
    {
        if (!database) {
            database = platform::db::Connection::create();
            database->open(installation.DatabasePath());
        }
        return database;
    }

    beacon::testing::TempBeaconDatabase installation;
    platform::sys::Library server;
    platform::sys::Library systemServer;
    DWORD key = 0;
    platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatientInit> startUpObject;
    std::shared_ptr<platform::db::Connection> database;
};

} // namespace MetaPatient::testing
