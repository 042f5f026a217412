#pragma once
// The queries every measurement store answers alike, as one table per
// question run over each store through a small adapter: every date range and
// day filter, with the records added since the last save selected by the
// same rules as the stored ones, the dates a range writes back, the sort
// modes, and the ranges and arguments refused.
//
// An adapter derives from its store's fixture and provides
//   void InsertTagged(std::uint32_t patient, DATE when, double tag)  a row straight into the table
//   HRESULT AddUnsaved(DATE when, double tag)                         a record added, not saved
//   HRESULT Query(std::int32_t range, DATE* start, DATE* end, IUnknown** rs)
//   HRESULT Query(std::int32_t range, DATE* start, DATE* end, std::shared_ptr<Recordset>& rs, int sortMode)
//   HRESULT QueryWithoutWorkdays(std::int32_t range, DATE* start, DATE* end, IUnknown** rs)
//   HRESULT Edit(std::int32_t index, DATE when, double tag)
//   static std::vector<double> Tags(const std::shared_ptr<Recordset>& rs)
//   static constexpr bool c_newestFirst: the COM query hands records out newest first,
//     otherwise in the order stored with the unsaved ones last.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "CCommonMeas.h"
#include "data/common/MptErrors.h"
#include "platform/db/DbInterfaces.h"
#include "platform/sys/Clock.h"

namespace MetaPatient::testing {

namespace meas_query {
namespace v = VELORVIADATALib;
using platform::sys::MakeDate;

// The records, tagged 1 to 7 in the order stored; Tuesday 10 March 2026,
// 14:30:20 is "now". Tag 7 is added after the load and not saved.
struct Tagged {
    double tag;
    DATE when;
};
inline const Tagged c_records[] = {
    {1, MakeDate(2026, 3, 10, 12, 30, 0)}, // Tuesday
    {2, MakeDate(2026, 3, 9, 10, 0, 0)},   // Monday
    {3, MakeDate(2026, 3, 5, 8, 0, 0)},    // Thursday
    {4, MakeDate(2026, 2, 28, 8, 0, 0)},   // Saturday
    {5, MakeDate(2026, 2, 12, 8, 0, 0)},   // Thursday
    {6, MakeDate(2025, 12, 25, 8, 0, 0)},  // Thursday
    {7, MakeDate(2026, 3, 7, 9, 0, 0)},    // Saturday, unsaved
};
inline const DATE c_now = MakeDate(2026, 3, 10, 14, 30, 20);
// A range given by the caller, from Thursday afternoon to early Monday.
inline const DATE c_givenStart = MakeDate(2026, 3, 5, 17, 0, 0), c_givenEnd = MakeDate(2026, 3, 9, 1, 0, 0);

inline DATE WhenOf(double tag)
{
    for (const Tagged& r : c_records)
        if (r.tag == tag) return r.when;
    ADD_FAILURE() << "no record tagged " << tag;
    return 0;
}

// Tags in the order stored, reordered newest first when the store hands them out so.
inline std::vector<double> InOrderHandedOut(std::vector<double> tags, bool newestFirst)
{
    if (newestFirst)
        std::stable_sort(tags.begin(), tags.end(), [](double a, double b) { return WhenOf(a) > WhenOf(b); });
    return tags;
}
} // namespace meas_query

// The store's patient with the tagged records, another patient's record at
// nearly the same time, and the clock at "now".
template <class Adapter>
class MeasStoreQueryFixture : public Adapter {
protected:
    void SetUp() override
    {
        Adapter::SetUp();
        if (::testing::Test::HasFatalFailure()) return;
        for (const meas_query::Tagged& r : meas_query::c_records)
            if (r.tag != 7) this->InsertTagged(this->patientId, r.when, r.tag);
        this->InsertTagged(this->AddPatient("Oz", "Other"), meas_query::MakeDate(2026, 3, 10, 12, 0, 0), 99);
        ASSERT_EQ(this->AddUnsaved(meas_query::WhenOf(7), 7), S_OK);
    }
    platform::sys::ScopedClock clock{meas_query::c_now};
};

template <class Adapter>
class MeasStoreQueryTest : public MeasStoreQueryFixture<Adapter> {};
TYPED_TEST_SUITE_P(MeasStoreQueryTest);

TYPED_TEST_P(MeasStoreQueryTest, EveryRangeAndDayFilterSelectsStoredAndUnsavedRecordsAlike)
{
    namespace v = meas_query::v;
    using meas_query::MakeDate;
    struct Case {
        const char* name;
        std::int32_t range;
        DATE start, end;
        std::vector<double> tags; // in the order stored, the unsaved one last
    };
    const DATE anyStart = meas_query::c_givenStart, anyEnd = meas_query::c_givenEnd;
    const Case cases[] = {
        {"Past24Hours", v::DATERANGE_PAST_24_HR, 0, 0, {1}},
        {"Past48Hours", v::DATERANGE_PAST_48_HR, 0, 0, {1, 2}},
        {"Past7Days", v::DATERANGE_PAST_7_DAYS, 0, 0, {1, 2, 3, 7}},
        {"Past14Days", v::DATERANGE_PAST_14_DAYS, 0, 0, {1, 2, 3, 4, 7}},
        {"Past30Days", v::DATERANGE_PAST_30_DAYS, 0, 0, {1, 2, 3, 4, 5, 7}},
        {"WholeDaysBetween", v::DATERANGE_RANGE, anyStart, anyEnd, {2, 3, 7}},
        {"Exact", v::DATERANGE_EXACT, MakeDate(2026, 3, 7, 9, 0, 0), MakeDate(2026, 3, 9, 10, 0, 0), {2, 7}},
        {"ExactMissesBySecond", v::DATERANGE_EXACT, MakeDate(2026, 3, 7, 9, 0, 1), MakeDate(2026, 3, 9, 9, 59, 59), {}},
        {"All", v::DATERANGE_ALL, 0, 0, {1, 2, 3, 4, 5, 6, 7}},
        {"AllMondays", v::DATERANGE_ALL | v::DATERANGE_MONDAY, 0, 0, {2}},
        {"AllTuesdays", v::DATERANGE_ALL | v::DATERANGE_TUESDAY, 0, 0, {1}},
        {"AllThursdays", v::DATERANGE_ALL | v::DATERANGE_THURSDAY, 0, 0, {3, 5, 6}},
        {"AllSaturdays", v::DATERANGE_ALL | v::DATERANGE_SATURDAY, 0, 0, {4, 7}},
        {"AllSundays", v::DATERANGE_ALL | v::DATERANGE_SUNDAY, 0, 0, {}},
        {"Past14DaysSaturdays", v::DATERANGE_PAST_14_DAYS | v::DATERANGE_SATURDAY, 0, 0, {4, 7}},
        {"RangeMondays", v::DATERANGE_RANGE | v::DATERANGE_MONDAY, anyStart, anyEnd, {2}},
        {"AllWorkdays", v::DATERANGE_ALL | v::DATERANGE_WORKDAYS, 0, 0, {1, 2, 3, 5, 6}},
        {"AllDaysOff", v::DATERANGE_ALL | v::DATERANGE_NONWORKDAYS, 0, 0, {4, 7}},
        {"Past7DaysDaysOff", v::DATERANGE_PAST_7_DAYS | v::DATERANGE_NONWORKDAYS, 0, 0, {7}},
        {"Past30DaysWorkdays", v::DATERANGE_PAST_30_DAYS | v::DATERANGE_WORKDAYS, 0, 0, {1, 2, 3, 5}},
    };
    for (const Case& c : cases) {
        DATE start = c.start, end = c.end;
        IUnknown* unknown = nullptr;
        ASSERT_EQ(this->Query(c.range, &start, &end, &unknown), S_OK) << c.name;
        std::shared_ptr<platform::db::Recordset> rs = platform::db::recordsetOf(unknown);
        ASSERT_TRUE(rs) << c.name;
        EXPECT_EQ(TypeParam::Tags(rs), meas_query::InOrderHandedOut(c.tags, TypeParam::c_newestFirst)) << c.name;
        EXPECT_EQ(rs->lockType(), platform::db::LockType::ReadOnly) << c.name;
        unknown->Release();
    }
}

TYPED_TEST_P(MeasStoreQueryTest, RangesWriteBackTheDatesTheyUsed)
{
    namespace v = meas_query::v;
    using meas_query::MakeDate;
    struct Case {
        const char* name;
        std::int32_t range;
        DATE start, end;
        DATE expectStart, expectEnd;
    };
    const DATE given = meas_query::c_givenStart, givenEnd = meas_query::c_givenEnd;
    const Case cases[] = {
        {"Past24Hours", v::DATERANGE_PAST_24_HR, 0, 0, MakeDate(2026, 3, 9, 15, 0, 0),
         MakeDate(2026, 3, 10, 14, 59, 59)},
        {"Past7Days", v::DATERANGE_PAST_7_DAYS, 0, 0, MakeDate(2026, 3, 4), MakeDate(2026, 3, 10, 23, 59, 59)},
        {"RangeAsGiven", v::DATERANGE_RANGE, given, givenEnd, given, givenEnd},
        {"ExactAsGiven", v::DATERANGE_EXACT, given, givenEnd, given, givenEnd},
        {"AllSpansTheRecords", v::DATERANGE_ALL, 0, 0, MakeDate(2025, 12, 25, 8, 0, 0),
         MakeDate(2026, 3, 10, 12, 30, 59)},
        {"AllOfADaySpansItsRecords", v::DATERANGE_ALL | v::DATERANGE_SATURDAY, 0, 0, MakeDate(2026, 2, 28, 8, 0, 0),
         MakeDate(2026, 3, 7, 9, 0, 59)},
        {"AllWithoutRecords", v::DATERANGE_ALL | v::DATERANGE_SUNDAY, 5, 5, 0, 0},
    };
    for (const Case& c : cases) {
        DATE start = c.start, end = c.end;
        std::shared_ptr<platform::db::Recordset> rs;
        ASSERT_EQ(this->Query(c.range, &start, &end, rs, CCommonMeas::kSortNone), S_OK) << c.name;
        EXPECT_NEAR(start, c.expectStart, 1e-9) << c.name;
        EXPECT_NEAR(end, c.expectEnd, 1e-9) << c.name;
    }
}

TYPED_TEST_P(MeasStoreQueryTest, RefusedRangesAndMissingArguments)
{
    namespace v = meas_query::v;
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
        EXPECT_EQ(this->Query(c.range, &start, &end, &unknown), E_MPT_INVALID_ARG) << c.name;
        EXPECT_EQ(unknown, nullptr) << c.name;
    }
    DATE date = 0;
    IUnknown* unknown = nullptr;
    EXPECT_EQ(this->Query(v::DATERANGE_ALL, nullptr, &date, &unknown), E_POINTER);
    EXPECT_EQ(this->Query(v::DATERANGE_ALL, &date, nullptr, &unknown), E_POINTER);
    EXPECT_EQ(this->Query(v::DATERANGE_ALL, &date, &date, nullptr), E_POINTER);
    // A store without workdays cannot tell workdays.
    EXPECT_EQ(this->QueryWithoutWorkdays(v::DATERANGE_ALL | v::DATERANGE_WORKDAYS, &date, &date, &unknown), E_POINTER);
}

TYPED_TEST_P(MeasStoreQueryTest, SortModesOrderByDateAndTimeAndIndexesFollowThem)
{
    const auto all = [this](int sortMode) {
        DATE start = 0, end = 0;
        std::shared_ptr<platform::db::Recordset> rs;
        EXPECT_EQ(this->Query(meas_query::v::DATERANGE_ALL, &start, &end, rs, sortMode), S_OK);
        return rs ? TypeParam::Tags(rs) : std::vector<double>{};
    };
    EXPECT_EQ(all(CCommonMeas::kSortNone), (std::vector<double>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(all(CCommonMeas::kSortAscending), (std::vector<double>{6, 5, 4, 3, 7, 2, 1}));
    EXPECT_EQ(all(CCommonMeas::kSortDescending), (std::vector<double>{1, 2, 7, 3, 4, 5, 6}));
    // Index 2 is the unsaved record.
    EXPECT_EQ(this->Edit(2, meas_query::WhenOf(7), 7.7), S_OK);
    EXPECT_EQ(all(CCommonMeas::kSortAscending), (std::vector<double>{6, 5, 4, 3, 7.7, 2, 1}));
}

REGISTER_TYPED_TEST_SUITE_P(MeasStoreQueryTest, EveryRangeAndDayFilterSelectsStoredAndUnsavedRecordsAlike,
                            RangesWriteBackTheDatesTheyUsed, RefusedRangesAndMissingArguments,
                            SortModesOrderByDateAndTimeAndIndexesFollowThem);

} // namespace MetaPatient::testing
