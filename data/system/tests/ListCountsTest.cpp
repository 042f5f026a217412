// Lists whose counts leave the 16-bit range of their interfaces: more stored
// rows than a count can carry fail as a database error with empty outputs
// and one error-log line, never as a wrapped count.
#include "OrviaServerFixture.h"

#include <functional>
#include <ostream>

using namespace VELORVIADATALib;

namespace {

constexpr int c_tooMany = 33000;

// The clause that numbers `rows` rows from 1 as n(i), for an INSERT ... SELECT after it.
std::string Numbers(int rows)
{
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) + ") ";
}

// What a list call handed out: the result, whether the array was null, and the count.
struct ListResult {
    HRESULT hr = S_OK;
    bool arrayNull = false;
    std::int16_t count = -1;
};

// Calls a list method, freeing any array it hands out (its texts are left to the process).
template <class T, class Call>
ListResult CallList(Call&& call)
{
    T* array = reinterpret_cast<T*>(1);
    ListResult result;
    result.hr = call(&array, &result.count);
    result.arrayNull = array == nullptr;
    if (!result.arrayNull) CoTaskMemFree(array);
    return result;
}

struct TooLongList {
    const char* name;
    const char* fill;    // rows added after the row-number clause
    const char* logLine; // the error-log line the failure writes
    std::function<ListResult(platform::com::ComPtr<IOrvDataInit>&)> call;
};

void PrintTo(const TooLongList& list, std::ostream* out) { *out << list.name; }

const TooLongList c_lists[] = {
    {"Physicians", "INSERT INTO PHYSICIAN (LastName) SELECT 'P' || i FROM n",
     "E_ODT_DATABASE_ERR\tADO error 0x800A0D5D, Error retrieving all records in CPhysicians::GetAllPhysicians()\n",
     [](auto& store) {
         return CallList<_S_PHYSICIAN_INFO>(
             [&](auto** all, auto* count) { return store.template As<IPhysicians>()->GetAllPhysicians(all, count); });
     }},
    {"ShortcutItems", "INSERT INTO MY_ORVIA (ItemSequence, ItemType, ItemId, ItemOrder) SELECT 1, 0, 0, 1 FROM n",
     "E_ODT_DATABASE_ERR\tADO error 0x800A0D5D, Unable to retrieve records in CMyOrvia::GetAllItems()\n",
     [](auto& store) {
         return CallList<_S_MY_ORVIA_ITEM>(
             [&](auto** all, auto* count) { return store.template As<IMyOrvia>()->GetAllItems(all, count); });
     }},
    {"Reports", "INSERT INTO REPORT (\"Group\", Sequence, RptGUID, Name) SELECT 2, i - 16500, 'g' || i, 'R' FROM n",
     "E_ODT_DATABASE_ERR\tADO error 0x800A0D5D, Error retrieving records in CReports::GetAllReportsForGroup()\n",
     [](auto& store) {
         return CallList<_S_REPORT_INFO_MINI>([&](auto** all, auto* count) {
             return store.template As<IReports>()->GetAllReportsForGroup(RPTGRP_CUSTOM, all, count);
         });
     }},
};

class ListCountsTest : public OrviaData::testing::OrviaServerFixture,
                       public ::testing::WithParamInterface<TooLongList> {
protected:
    void SetUp() override
    {
        OrviaServerFixture::SetUp();
        store = InitializedStore();
    }

    platform::com::ComPtr<IOrvDataInit> store;
};

TEST_P(ListCountsTest, MoreRowsThanTheCountCarriesFailWithEmptyOutputs)
{
    const TooLongList& list = GetParam();
    Execute(Numbers(c_tooMany) + list.fill);
    const ListResult result = list.call(store);
    EXPECT_EQ(result.hr, E_ODT_DATABASE_ERR);
    EXPECT_TRUE(result.arrayNull);
    EXPECT_EQ(result.count, 0);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find(list.logLine), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Lists, ListCountsTest, ::testing::ValuesIn(c_lists),
                         [](const auto& info) { return std::string(info.param.name); });

using ListCountLimitTest = ListCountsTest;

// The largest count a list carries still comes out whole.
TEST_F(ListCountLimitTest, ThePhysicianListFillsTheWholeRange)
{
    Execute(Numbers(32767) + c_lists[0].fill);
    const ListResult result = c_lists[0].call(store);
    EXPECT_EQ(result.hr, S_OK);
    EXPECT_FALSE(result.arrayNull);
    EXPECT_EQ(result.count, 32767);
}

// A list the store puts together itself (built-in and custom carbohydrate
// units) refuses to grow past the count as well.
TEST_F(ListCountLimitTest, TheCarbohydrateUnitListRefusesTooManyCustomUnits)
{
    Execute(Numbers(c_tooMany) +
            "INSERT INTO CUSTOM_UNIT (MeasCategoryId, CustomUnitId, UnitName, UnitAbbr, GramsPerUnit) "
            "SELECT " +
            std::to_string(PARAM_CARBOHYDRATE) + ", 100 + i % 1000, 'U' || i, 'u', 10 FROM n");
    auto units = Create<IUnits>(CLSID_CoMeasurement);
    ASSERT_EQ(units.As<ILocale>()->SetLocale(1033), S_OK);
    const ListResult result =
        CallList<_S_CARB_INFO>([&](auto** all, auto* count) { return units->GetAllCarbsInfo(all, count); });
    EXPECT_EQ(result.hr, E_ODT_DATABASE_ERR);
    EXPECT_TRUE(result.arrayNull);
    EXPECT_EQ(result.count, 0);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("0xCFDF000F\tIn CMeasurement::GetAllCarbsInfo()\n"), std::string::npos) << log;
}

} // namespace
