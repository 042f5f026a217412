// Database failures through the store's interfaces: each is answered with
// E_ODT_DATABASE_ERR and written to the error log with the text that names
// the failing step.
#include "OrviaServerFixture.h"

#include <functional>

#include "platform/com/Bstr.h"

using namespace VELORVIADATALib;
using platform::com::Bstr;
using platform::com::ComPtr;

namespace {

// Runs each table-driven case by dropping one database table and then making one call that needs
// it. Objects carries the initialised store, the measurement object and the key into the case's
// function. The test sets everything up while the tables still exist, drops the case's table, and
// checks the returned error before it searches the error log. A new case needs just a row in
// c_cases, provided its arguments are good enough to reach the database.
struct Objects {
    ComPtr<IOrvDataInit> store;
    ComPtr<IUnits> units;
    DWORD key;
};

struct FailureCase {
    const char* name;
    const char* table; // dropped before the call
    // std::function lets a row hold either a lambda or one of the named functions below.
    std::function<HRESULT(Objects&)> call;
    const char* logLine; // after "E_ODT_DATABASE_ERR\tADO error 0x%X" when it starts with ", "
};

HRESULT AddTip(Objects& o)
{
    Bstr text("Stretch");
    // The tip borrows the string, so text must outlive the call.
    _S_TIP_MSG tip{0, TIPMSGS_CUSTOM, text.Get()};
    return o.store.As<ITips>()->AddTip(&tip);
}

HRESULT AddUnit(Objects& o)
{
    // These values have to pass validation; otherwise the call would end with E_ODT_VALIDATION_ERR
    // and never reach the missing table.
    Bstr name("Slice"), abbr("SL");
    _S_CARB_INFO carb{UNIT_NONE, CARB_CUSTOM, name.Get(), abbr.Get(), 15};
    return o.units->AddCustomCarb(&carb);
}

const FailureCase c_cases[] = {
    {"ConfigurationAtStart", "SYS_CONFIG", [](Objects& o) { return o.store->Initialize(o.key); },
     "\tCOM exception in CSysConfig::Initialize()"},
    {"ConfigurationPut", "SYS_CONFIG", [](Objects& o) { return o.store.As<ISysConfig>()->PutMeterSerialPort(2); },
     "\tCOM exception in CSysConfig::PutImportDirectory()"},
    {"SchemaVersion", "DATABASE_INFO",
     [](Objects& o) {
         Bstr version;
         return o.store.As<ISysConfig>()->GetSchemaVersion(version.GetAddress());
     },
     "\tCOM exception in CSysConfig::GetSchemaVersion()"},
    {"AddTip", "CUSTOM_TIP_MESSAGES", AddTip, ", in CTipTexts::AddTip()"},
    {"UpdateTip", "CUSTOM_TIP_MESSAGES",
     [](Objects& o) {
         Bstr text("Stretch");
         // Id 100 lies in the custom range. A standard id such as 5 would be refused as an
         // argument before the table is used.
         _S_TIP_MSG tip{100, TIPMSGS_CUSTOM, text.Get()};
         return o.store.As<ITips>()->UpdateTip(&tip);
     },
     ", Unable to retrieve or update record in CTipTexts::UpdateTip()"},
    {"DeleteTip", "CUSTOM_TIP_MESSAGES", [](Objects& o) { return o.store.As<ITips>()->DeleteTip(100); },
     ", Unable to delete record in CTipTexts::DeleteTip()"},
    {"AllTips", "CUSTOM_TIP_MESSAGES",
     [](Objects& o) {
         _S_TIP_MSG* tips = nullptr;
         std::int16_t count = 0;
         // Standard tips do not come from this table, yet a failed query for the custom ones fails
         // the whole list.
         return o.store.As<ITips>()->GetAllTips(&tips, &count);
     },
     ", Error retrieving all records in CTipTexts::GetCustomTipIDs()"},
    {"AddUnit", "CUSTOM_UNIT", AddUnit, ", Error accessing CUSTOM_UNIT table in CMeasurement::AddCustomCarb()"},
    {"AllUnits", "CUSTOM_UNIT",
     [](Objects& o) {
         _S_CARB_INFO* carbs = nullptr;
         std::int16_t count = 0;
         return o.units->GetAllCarbsInfo(&carbs, &count);
     },
     ", Error querying for custom carbs in CMeasurement::GetAllCarbsInfo()"},
    {"DeleteUnit", "CUSTOM_UNIT",
     [](Objects& o) { return o.units->DeleteCustomCarb(static_cast<_E_UNIT_OF_MEAS>(100)); },
     ", Error deleting record in CMeasurement::DeleteCustomCarb()"},
    {"UnitName", "CUSTOM_UNIT",
     [](Objects& o) {
         Bstr name;
         return o.units->GetUnitName(static_cast<_E_UNIT_OF_MEAS>(100), name.GetAddress());
     },
     ", Error accessing CUSTOM_UNIT table in CMeasurement::GetCustomUnitInfo()"},
    {"DisplayUnit", "DISPLAY_UNIT",
     [](Objects& o) {
         _E_UNIT_OF_MEAS unit = UNIT_NONE;
         // Display units are loaded on first use, so dropping the table after set-up still makes
         // this first read fail.
         return o.units->GetDisplayUnit(PARAM_BG, &unit);
     },
     ", Error accessing DISPLAY_UNIT table in CCommonMeas::Initialize()."},
    {"PutDisplayUnits", "DISPLAY_UNIT",
     [](Objects& o) {
         _S_MEAS_CATEGORY_UNIT units[] = {{PARAM_BG, UNIT_MMOL}};
         return o.units->PutDisplayUnits(units, 1);
     },
     ", Error accessing DISPLAY_UNIT table in CCommonMeas::PutDisplayUnits()"},
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class DatabaseFailuresTest : public OrviaData::testing::OrviaServerFixture,
                             public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DatabaseFailuresTest, AnsweredAndLogged)
{
    // Braced initialisers run left to right, so the store is initialised before the measurement
    // object is created.
    Objects objects{InitializedStore(), Create<IUnits>(CLSID_CoMeasurement), key};
    ASSERT_EQ(objects.store.As<ILocale>()->SetLocale(1033), S_OK);
    ASSERT_EQ(objects.units.As<ILocale>()->SetLocale(1033), S_OK);
    // A table name cannot be a bound parameter, so it is joined into the statement.
    Execute(std::string("DROP TABLE ") + GetParam().table);
    EXPECT_EQ(GetParam().call(objects), E_ODT_DATABASE_ERR);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find(GetParam().logLine), std::string::npos) << log;
    // The error code after 0x is left open, so this prefix and the text after the code are
    // searched for separately.
    if (std::string(GetParam().logLine).starts_with(", ")) {
        EXPECT_NE(log.find("E_ODT_DATABASE_ERR\tADO error 0x"), std::string::npos) << log;
    }
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Steps, DatabaseFailuresTest, ::testing::ValuesIn(c_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
