// The parameter store's queries: every date range and day filter, with the
// readings added since the last save selected by the same rules as the
// stored ones, and the span a query of every reading writes back.
#include <algorithm>

#include "ParamStoreFixture.h"
#include "platform/db/DbInterfaces.h"
#include "platform/sys/Clock.h"

using namespace MetaPatient::testing;
using MetaPatient::CCommonMeas;
using platform::sys::MakeDate;
namespace v = VELORVIADATALib;

namespace {

constexpr int c_hba1c = v::PARAM_HBA1C;

class ParamDataQueryTest : public ParamStoreFixture {
protected:
    void SetUp() override
    {
        ParamStoreFixture::SetUp();
        // Readings tagged 1 to 6 by their value (Tuesday 10 March 2026, 14:30:20 is "now").
        Insert(patientId, MakeDate(2026, 3, 10, 12, 30, 0), c_hba1c, 1); // Tuesday
        Insert(patientId, MakeDate(2026, 3, 9, 10, 0, 0), c_hba1c, 2);   // Monday
        Insert(patientId, MakeDate(2026, 3, 5, 8, 0, 0), c_hba1c, 3);    // Thursday
        Insert(patientId, MakeDate(2026, 2, 28, 8, 0, 0), c_hba1c, 4);   // Saturday
        Insert(patientId, MakeDate(2026, 2, 12, 8, 0, 0), c_hba1c, 5);   // Thursday
        Insert(patientId, MakeDate(2025, 12, 25, 8, 0, 0), c_hba1c, 6);  // Thursday
        Insert(patientId + 1, MakeDate(2026, 3, 10, 12, 0, 0), c_hba1c, 99);
        // One not saved yet: Saturday 7 March.
        _S_PARAM_DATA added = Reading(MakeDate(2026, 3, 7, 9, 0, 0), c_hba1c, 7);
        std::int32_t index = 0, full = 0;
        ASSERT_EQ(store.AddNewMeas(&added, &index, MERGE_UNKNOWN, &full), S_OK);
    }
    platform::sys::ScopedClock clock{MakeDate(2026, 3, 10, 14, 30, 20)};
};

TEST_F(ParamDataQueryTest, EveryRangeAndDayFilterSelectsStoredAndUnsavedReadingsAlike)
{
    struct Case {
        const char* name;
        std::int32_t range;
        DATE start, end;
        std::vector<double> values; // in the order stored, the unsaved one last
    };
    const DATE anyStart = MakeDate(2026, 3, 5, 17, 0, 0), anyEnd = MakeDate(2026, 3, 9, 1, 0, 0);
    const Case cases[] = {
        {"Past24Hours", v::DATERANGE_PAST_24_HR, 0, 0, {1}},
        {"Past48Hours", v::DATERANGE_PAST_48_HR, 0, 0, {1, 2}},
        {"Past7Days", v::DATERANGE_PAST_7_DAYS, 0, 0, {1, 2, 3, 7}},
        {"Past14Days", v::DATERANGE_PAST_14_DAYS, 0, 0, {1, 2, 3, 4, 7}},
        {"Past30Days", v::DATERANGE_PAST_30_DAYS, 0, 0, {1, 2, 3, 4, 5, 7}},
        {"WholeDaysBetween", v::DATERANGE_RANGE, anyStart, anyEnd, {2, 3, 7}},
        {"Exact", v::DATERANGE_EXACT, MakeDate(2026, 3, 7, 9, 0, 0), MakeDate(2026, 3, 9, 10, 0, 0), {2, 7}},
        {"ExactMissesBySecond", v::DATERANGE_EXACT, MakeDate(2026, 3, 7, 9, 0, 1), MakeDate(2026, 3, 9, 9, 59, 59),
         {}},
        {"All", v::DATERANGE_ALL, 0, 0, {1, 2, 3, 4, 5, 6, 7}},
        {"AllTuesdays", v::DATERANGE_ALL | v::DATERANGE_TUESDAY, 0, 0, {1}},
        {"AllThursdays", v::DATERANGE_ALL | v::DATERANGE_THURSDAY, 0, 0, {3, 5, 6}},
        {"AllSaturdays", v::DATERANGE_ALL | v::DATERANGE_SATURDAY, 0, 0, {4, 7}},
        {"AllSundays", v::DATERANGE_ALL | v::DATERANGE_SUNDAY, 0, 0, {}},
        {"Past14DaysSaturdays", v::DATERANGE_PAST_14_DAYS | v::DATERANGE_SATURDAY, 0, 0, {4, 7}},
        {"AllWorkdays", v::DATERANGE_ALL | v::DATERANGE_WORKDAYS, 0, 0, {1, 2, 3, 5, 6}},
        {"AllDaysOff", v::DATERANGE_ALL | v::DATERANGE_NONWORKDAYS, 0, 0, {4, 7}},
        {"Past7DaysDaysOff", v::DATERANGE_PAST_7_DAYS | v::DATERANGE_NONWORKDAYS, 0, 0, {7}},
    };
    for (const Case& c : cases) {
        DATE start = c.start, end = c.end;
        IUnknown* unknown = nullptr;
        ASSERT_EQ(store.GetParamRecordset(_E_DATE_RANGE(c.range), &start, &end, &unknown), S_OK) << c.name;
        std::shared_ptr<platform::db::Recordset> rs = platform::db::recordsetOf(unknown);
        ASSERT_TRUE(rs) << c.name;
        EXPECT_EQ(Values(rs), c.values) << c.name;
        EXPECT_EQ(rs->lockType(), platform::db::LockType::ReadOnly) << c.name;
        unknown->Release();
    }
}

TEST_F(ParamDataQueryTest, RangesWriteBackTheDatesTheyUsed)
{
    struct Case {
        const char* name;
        std::int32_t range;
        DATE start, end;
        DATE expectStart, expectEnd;
    };
    const DATE given = MakeDate(2026, 3, 5, 17, 0, 0), givenEnd = MakeDate(2026, 3, 9, 1, 0, 0);
    const Case cases[] = {
        {"Past24Hours", v::DATERANGE_PAST_24_HR, 0, 0, MakeDate(2026, 3, 9, 15, 0, 0), MakeDate(2026, 3, 10, 14, 59, 59)},
        {"Past7Days", v::DATERANGE_PAST_7_DAYS, 0, 0, MakeDate(2026, 3, 4), MakeDate(2026, 3, 10, 23, 59, 59)},
        {"RangeAsGiven", v::DATERANGE_RANGE, given, givenEnd, given, givenEnd},
        {"AllSpansTheReadings", v::DATERANGE_ALL, 0, 0, MakeDate(2025, 12, 25, 8, 0, 0),
         MakeDate(2026, 3, 10, 12, 30, 59)},
        {"AllOfADaySpansItsReadings", v::DATERANGE_ALL | v::DATERANGE_SATURDAY, 0, 0, MakeDate(2026, 2, 28, 8, 0, 0),
         MakeDate(2026, 3, 7, 9, 0, 59)},
        {"AllWithoutReadings", v::DATERANGE_ALL | v::DATERANGE_SUNDAY, 5, 5, 0, 0},
    };
    for (const Case& c : cases) {
        DATE start = c.start, end = c.end;
        std::shared_ptr<platform::db::Recordset> rs;
        ASSERT_EQ(store.GetParamRecordset(_E_DATE_RANGE(c.range), &start, &end, rs, CCommonMeas::kSortNone), S_OK)
            << c.name;
        EXPECT_NEAR(start, c.expectStart, 1e-9) << c.name;
        EXPECT_NEAR(end, c.expectEnd, 1e-9) << c.name;
    }
}

TEST_F(ParamDataQueryTest, SortModesOrderByDateAndTime)
{
    EXPECT_EQ(AllValues(CCommonMeas::kSortNone), (std::vector<double>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(AllValues(CCommonMeas::kSortAscending), (std::vector<double>{6, 5, 4, 3, 7, 2, 1}));
    EXPECT_EQ(AllValues(CCommonMeas::kSortDescending), (std::vector<double>{1, 2, 7, 3, 4, 5, 6}));
    // Record indexes follow the order handed out: index 2 is the unsaved reading.
    _S_PARAM_DATA edit = Reading(MakeDate(2026, 3, 7, 9, 0, 0), c_hba1c, 7.7);
    EXPECT_EQ(store.UpdateRecord(2, &edit), S_OK);
    EXPECT_EQ(AllValues(CCommonMeas::kSortAscending), (std::vector<double>{6, 5, 4, 3, 7.7, 2, 1}));
}

TEST_F(ParamDataQueryTest, RefusedRangesAndMissingArguments)
{
    struct Case {
        const char* name;
        std::int32_t range;
        HRESULT result;
    };
    const Case cases[] = {
        {"NoRange", v::DATERANGE_NONE, E_MPT_INVALID_ARG},
        {"RangeNine", 9, E_MPT_INVALID_ARG},
        {"TwoDays", v::DATERANGE_ALL | v::DATERANGE_MONDAY | v::DATERANGE_TUESDAY, E_MPT_INVALID_ARG},
        {"DayAndWorkdays", v::DATERANGE_ALL | v::DATERANGE_MONDAY | v::DATERANGE_WORKDAYS, E_MPT_INVALID_ARG},
        {"WorkdaysAndDaysOff", v::DATERANGE_ALL | v::DATERANGE_WORKDAY_MASK, E_MPT_INVALID_ARG},
    };
    for (const Case& c : cases) {
        DATE start = 0, end = 0;
        IUnknown* unknown = nullptr;
        EXPECT_EQ(store.GetParamRecordset(_E_DATE_RANGE(c.range), &start, &end, &unknown), c.result) << c.name;
        EXPECT_EQ(unknown, nullptr) << c.name;
    }
    DATE date = 0;
    IUnknown* unknown = nullptr;
    EXPECT_EQ(store.GetParamRecordset(_E_DATE_RANGE(v::DATERANGE_ALL), nullptr, &date, &unknown), E_POINTER);
    EXPECT_EQ(store.GetParamRecordset(_E_DATE_RANGE(v::DATERANGE_ALL), &date, &date, nullptr), E_POINTER);
    // A store without workdays cannot tell workdays.
    MetaPatient::CParamData alone{1, 2};
    ASSERT_EQ(alone.Initialize(patientId, nullptr, CCommonMeas::kSortNone), S_OK);
    EXPECT_EQ(alone.GetParamRecordset(_E_DATE_RANGE(v::DATERANGE_ALL | v::DATERANGE_WORKDAYS), &date, &date,
                                      &unknown),
              E_POINTER);
}

} // namespace
