// The pump store's queries: every date range and day filter, with the
// records put since the last save selected by the same rules as the stored
// ones, and the span a query of every record writes back.
#include "PumpStoreFixture.h"
#include "platform/db/DbInterfaces.h"
#include "platform/sys/Clock.h"

using namespace MetaPatient::testing;
using MetaPatient::CCommonMeas;
using platform::sys::MakeDate;
namespace v = VELORVIADATALib;

namespace {

class PumpDataQueryTest : public PumpStoreFixture {
protected:
    void SetUp() override
    {
        PumpStoreFixture::SetUp();
        // Records of every kind tagged 1 to 6 by their dose (Tuesday 10 March 2026, 14:30:20 is "now").
        Insert(patientId, Bolus(MakeDate(2026, 3, 10, 12, 30, 0), 1));                       // Tuesday
        Insert(patientId, Pump(MakeDate(2026, 3, 9, 10, 0, 0), PUMP_TEMP_BASAL, 2, 1.5, c_hour)); // Monday
        Insert(patientId, Pump(MakeDate(2026, 3, 5, 8, 0, 0), PUMP_SQ_WAVE_BOLUS, 3, 2, c_hour)); // Thursday
        Insert(patientId, Bolus(MakeDate(2026, 2, 28, 8, 0, 0), 4));                          // Saturday
        Insert(patientId, Bolus(MakeDate(2026, 2, 12, 8, 0, 0), 5));                          // Thursday
        Insert(patientId, Bolus(MakeDate(2025, 12, 25, 8, 0, 0), 6));                         // Thursday
        Insert(patientId + 1, Bolus(MakeDate(2026, 3, 10, 12, 0, 0), 99));
        // One not saved yet: Saturday 7 March.
        _S_PUMP_DATA added = Bolus(MakeDate(2026, 3, 7, 9, 0, 0), 7);
        ASSERT_EQ(Put(added), S_OK);
    }
    platform::sys::ScopedClock clock{MakeDate(2026, 3, 10, 14, 30, 20)};
};

TEST_F(PumpDataQueryTest, EveryRangeAndDayFilterSelectsStoredAndUnsavedRecordsAlike)
{
    struct Case {
        const char* name;
        std::int32_t range;
        DATE start, end;
        std::vector<double> doses; // in the order stored, the unsaved one last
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
        {"AllMondays", v::DATERANGE_ALL | v::DATERANGE_MONDAY, 0, 0, {2}},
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
        ASSERT_EQ(store.GetPumpRecordset(_E_DATE_RANGE(c.range), &start, &end, &unknown), S_OK) << c.name;
        std::shared_ptr<platform::db::Recordset> rs = platform::db::recordsetOf(unknown);
        ASSERT_TRUE(rs) << c.name;
        EXPECT_EQ(Doses(rs), c.doses) << c.name;
        EXPECT_EQ(rs->lockType(), platform::db::LockType::ReadOnly) << c.name;
        unknown->Release();
    }
}

TEST_F(PumpDataQueryTest, EveryKindReadsBackWithItsFields)
{
    DATE start = 0, end = 0;
    std::shared_ptr<platform::db::Recordset> rs;
    ASSERT_EQ(store.GetPumpRecordset(_E_DATE_RANGE(v::DATERANGE_PAST_7_DAYS), &start, &end, rs,
                                     CCommonMeas::kSortAscending),
              S_OK);
    struct Row {
        int kind, day, insulin;
        double dose, flow, duration;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        rows.push_back({rs->value("PumpDataType").toInt32(), rs->value("DayOfWeek").toInt32(),
                        rs->value("Insulin").toInt32(), rs->value("Dose").toDouble(), rs->value("FlowRate").toDouble(),
                        rs->value("Duration").toDouble()});
    const std::vector<Row> expected = {
        {PUMP_SQ_WAVE_BOLUS, THURSDAY, 1, 3, 2, c_hour},
        {PUMP_BOLUS, SATURDAY, 1, 7, 0, 0},
        {PUMP_TEMP_BASAL, MONDAY, 1, 2, 1.5, c_hour},
        {PUMP_BOLUS, TUESDAY, 1, 1, 0, 0},
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(PumpDataQueryTest, RangesWriteBackTheDatesTheyUsed)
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
        {"RangeAsGiven", v::DATERANGE_RANGE, given, givenEnd, given, givenEnd},
        {"AllSpansTheRecords", v::DATERANGE_ALL, 0, 0, MakeDate(2025, 12, 25, 8, 0, 0),
         MakeDate(2026, 3, 10, 12, 30, 59)},
        {"AllOfADaySpansItsRecords", v::DATERANGE_ALL | v::DATERANGE_SATURDAY, 0, 0, MakeDate(2026, 2, 28, 8, 0, 0),
         MakeDate(2026, 3, 7, 9, 0, 59)},
        {"AllWithoutRecords", v::DATERANGE_ALL | v::DATERANGE_SUNDAY, 5, 5, 0, 0},
    };
    for (const Case& c : cases) {
        DATE start = c.start, end = c.end;
        std::shared_ptr<platform::db::Recordset> rs;
        ASSERT_EQ(store.GetPumpRecordset(_E_DATE_RANGE(c.range), &start, &end, rs, CCommonMeas::kSortNone), S_OK)
            << c.name;
        EXPECT_NEAR(start, c.expectStart, 1e-9) << c.name;
        EXPECT_NEAR(end, c.expectEnd, 1e-9) << c.name;
    }
}

TEST_F(PumpDataQueryTest, SortModesOrderByDateAndTimeAndIndexesFollowThem)
{
    EXPECT_EQ(AllDoses(CCommonMeas::kSortNone), (std::vector<double>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(AllDoses(CCommonMeas::kSortAscending), (std::vector<double>{6, 5, 4, 3, 7, 2, 1}));
    EXPECT_EQ(AllDoses(CCommonMeas::kSortDescending), (std::vector<double>{1, 2, 7, 3, 4, 5, 6}));
    // Index 2 is the unsaved record.
    _S_PUMP_DATA edit = Bolus(MakeDate(2026, 3, 7, 9, 0, 0), 7.7);
    EXPECT_EQ(store.UpdateRecord(2, &edit), S_OK);
    EXPECT_EQ(AllDoses(CCommonMeas::kSortAscending), (std::vector<double>{6, 5, 4, 3, 7.7, 2, 1}));
}

TEST_F(PumpDataQueryTest, RefusedRangesAndMissingArguments)
{
    struct Case {
        const char* name;
        std::int32_t range;
    };
    const Case cases[] = {
        {"NoRange", v::DATERANGE_NONE},
        {"RangeNine", 9},
        {"TwoDays", v::DATERANGE_ALL | v::DATERANGE_MONDAY | v::DATERANGE_TUESDAY},
        {"DayAndWorkdays", v::DATERANGE_ALL | v::DATERANGE_MONDAY | v::DATERANGE_WORKDAYS},
        {"WorkdaysAndDaysOff", v::DATERANGE_ALL | v::DATERANGE_WORKDAY_MASK},
    };
    for (const Case& c : cases) {
        DATE start = 0, end = 0;
        IUnknown* unknown = nullptr;
        EXPECT_EQ(store.GetPumpRecordset(_E_DATE_RANGE(c.range), &start, &end, &unknown), E_MPT_INVALID_ARG)
            << c.name;
        EXPECT_EQ(unknown, nullptr) << c.name;
    }
    DATE date = 0;
    IUnknown* unknown = nullptr;
    EXPECT_EQ(store.GetPumpRecordset(_E_DATE_RANGE(v::DATERANGE_ALL), nullptr, &date, &unknown), E_POINTER);
    EXPECT_EQ(store.GetPumpRecordset(_E_DATE_RANGE(v::DATERANGE_ALL), &date, nullptr, &unknown), E_POINTER);
    EXPECT_EQ(store.GetPumpRecordset(_E_DATE_RANGE(v::DATERANGE_ALL), &date, &date, nullptr), E_POINTER);
    // A store without workdays cannot tell workdays.
    MetaPatient::CPumpData alone{1, 2};
    ASSERT_EQ(alone.Initialize(patientId, nullptr, CCommonMeas::kSortNone), S_OK);
    EXPECT_EQ(alone.GetPumpRecordset(_E_DATE_RANGE(v::DATERANGE_ALL | v::DATERANGE_WORKDAYS), &date, &date, &unknown),
              E_POINTER);
}

} // namespace
