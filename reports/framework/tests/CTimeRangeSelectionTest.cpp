/*
 * Puts time ranges into a selection object and reads them back, checking that an accepted range is
 * widened to whole days, from midnight to 23:59:59. A fake store stands behind the selection, and
 * a scoped clock supplies the "now" from which the relative ranges are counted. The fixture
 * initialises the selection under a clock local to SetUp, so tests that choose a relative range
 * later pin a time of their own. The refusal tests first put a known range, then make a call that
 * must fail, then read the known range back. The last test covers the list calls, whose arrays and
 * strings the caller has to free.
 */
#include "VelReport/CTimeRangeSelection.h"

#include "FakeSystemData.h"
#include "VelReport/ExReport.h"
#include "platform/com/Activation.h"
#include "platform/com/ComError.h"
#include "platform/sys/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace VELORVIADATALib;
using platform::sys::MakeDate;

namespace {

// A DATE counts days, so one second is 1/86400 of a unit.
constexpr DATE kOneSecond = 1.0 / 86400;

// The first moment of a day and its last second.
DATE DayStart(int y, int m, int d) { return MakeDate(y, m, d); }
DATE DayEnd(int y, int m, int d) { return MakeDate(y, m, d, 23, 59, 59); }

class TimeRangeSelection : public ::testing::Test {
protected:
    // Initialised at 14:20 on 10 May 2026 with the store served in-process.
    void SetUp() override
    {
        platform::sys::ScopedClock clock(MakeDate(2026, 5, 10, 14, 20, 0));
        selection.Initialize();
    }

    // Compares to within a tenth of a second, because 23:59:59 has no exact value as a fraction of
    // a day in a double.
    void ExpectSelection(_E_DATE_RANGE range, DATE start, DATE end) const
    {
        _E_DATE_RANGE gotRange{};
        DATE gotStart = 0, gotEnd = 0;
        selection.GetDateRange(gotRange, gotStart, gotEnd);
        EXPECT_EQ(gotRange, range);
        EXPECT_NEAR(gotStart, start, kOneSecond / 10);
        EXPECT_NEAR(gotEnd, end, kOneSecond / 10);
    }

    // Turns a thrown ComError into its code and a normal return into S_OK. An exception of another
    // type is not caught here and fails the calling test.
    HRESULT ComErrorOf(_E_DATE_RANGE range, DATE start, DATE end)
    {
        try {
            selection.PutDateRange(range, start, end);
        } catch (const platform::com::ComError& error) {
            return error.Code();
        }
        return S_OK;
    }

    // Declared before the selection, so it exists before the selection is built and is destroyed
    // after it.
    FakeSystemData store;
    CTimeRangeSelection selection;
};

// One row: the clock time, the arguments of the put, and the dates that must be read back. The
// kind read back must be the kind put.
struct PutCase {
    const char* name;
    DATE now;
    _E_DATE_RANGE range;
    DATE start, end;
    DATE wantStart, wantEnd;
};

TEST_F(TimeRangeSelection, EverySelectionCoversWholeDays)
{
    const DATE afternoon = MakeDate(2026, 5, 10, 14, 20, 0);
    const DATE lateEvening = MakeDate(2026, 5, 10, 23, 20, 0);
    // The day ranges count today: 7 days on 10 May start on 4 May. The hour ranges reach back to
    // the day holding that hour: 24 hours before 14:20 on 10 May falls on 9 May. At 23:20 the
    // 24-hour range becomes 10 to 11 May, while the 14-day range still ends on 10 May. Before the
    // epoch the fraction of a DATE still counts forward from midnight, so -1.25 is 06:00 on day -1
    // and its day starts at -1.0, not at -2.0.
    const PutCase cases[] = {
        {"range", afternoon, DATERANGE_RANGE, MakeDate(2026, 5, 10, 14, 30, 0), MakeDate(2026, 5, 12, 8, 0, 0),
         DayStart(2026, 5, 10), DayEnd(2026, 5, 12)},
        {"one day", afternoon, DATERANGE_RANGE, MakeDate(2026, 3, 1, 10, 0, 0), MakeDate(2026, 3, 1, 10, 0, 0),
         DayStart(2026, 3, 1), DayEnd(2026, 3, 1)},
        {"all data", afternoon, DATERANGE_ALL, MakeDate(2019, 12, 31, 23, 59, 59), MakeDate(2026, 2, 28, 0, 0, 0),
         DayStart(2019, 12, 31), DayEnd(2026, 2, 28)},
        {"exact", afternoon, DATERANGE_EXACT, MakeDate(2026, 5, 1, 6, 0, 0), MakeDate(2026, 5, 2, 7, 0, 0),
         DayStart(2026, 5, 1), DayEnd(2026, 5, 2)},
        {"before the epoch", afternoon, DATERANGE_RANGE, -1.25, 0.5, -1.0, 1.0 - kOneSecond},
        {"24 hours", afternoon, DATERANGE_PAST_24_HR, 0, 0, DayStart(2026, 5, 9), DayEnd(2026, 5, 10)},
        {"24 hours late", lateEvening, DATERANGE_PAST_24_HR, 0, 0, DayStart(2026, 5, 10), DayEnd(2026, 5, 11)},
        {"48 hours", afternoon, DATERANGE_PAST_48_HR, 0, 0, DayStart(2026, 5, 8), DayEnd(2026, 5, 10)},
        {"7 days", afternoon, DATERANGE_PAST_7_DAYS, 0, 0, DayStart(2026, 5, 4), DayEnd(2026, 5, 10)},
        {"14 days", lateEvening, DATERANGE_PAST_14_DAYS, 0, 0, DayStart(2026, 4, 27), DayEnd(2026, 5, 10)},
        {"30 days", afternoon, DATERANGE_PAST_30_DAYS, 0, 0, DayStart(2026, 4, 11), DayEnd(2026, 5, 10)},
        {"relative ignores dates", afternoon, DATERANGE_PAST_7_DAYS, MakeDate(2000, 1, 1), MakeDate(2001, 1, 1),
         DayStart(2026, 5, 4), DayEnd(2026, 5, 10)},
    };
    for (const PutCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::sys::ScopedClock clock(c.now);
        // The rows share one selection, so each put must also replace whatever the row before it
        // left.
        selection.PutDateRange(c.range, c.start, c.end);
        ExpectSelection(c.range, c.wantStart, c.wantEnd);
    }
}

TEST_F(TimeRangeSelection, InitializeSelectsThePastFourteenDaysInTheLibraryLocale)
{
    // Counting 10 May, the day pinned in SetUp, fourteen days reach back to 27 April.
    ExpectSelection(DATERANGE_PAST_14_DAYS, DayStart(2026, 4, 27), DayEnd(2026, 5, 10));
    EXPECT_EQ(store.Locales(), std::vector<std::uint32_t>{2057});
}

TEST_F(TimeRangeSelection, StartAfterEndIsRefusedAndKeepsTheSelection)
{
    selection.PutDateRange(DATERANGE_RANGE, DayStart(2026, 1, 5), DayStart(2026, 1, 9));
    const int callsBefore = store.RangeCalls();
    // A relative kind is refused too, although it ignores its dates otherwise, so the order check
    // applies whatever the kind.
    for (_E_DATE_RANGE range : {DATERANGE_ALL, DATERANGE_RANGE, DATERANGE_PAST_7_DAYS}) {
        SCOPED_TRACE(range);
        try {
            // Start is one second after end on the same day. Widened first, both would give a
            // valid 2 February, so the order must be compared on the dates as passed.
            selection.PutDateRange(range, MakeDate(2026, 2, 2, 0, 0, 1), MakeDate(2026, 2, 2));
            ADD_FAILURE() << "a reversed range was taken";
        } catch (const ExReport& error) {
            EXPECT_EQ(error.GetCode(), MakeHResult(0xCFAF0002u));
        }
        ExpectSelection(DATERANGE_RANGE, DayStart(2026, 1, 5), DayEnd(2026, 1, 9));
    }
    EXPECT_EQ(store.RangeCalls(), callsBefore); // refused before the store is asked
}

TEST_F(TimeRangeSelection, StoreFailuresAndDatesOutsideTheCalendarKeepTheSelection)
{
    selection.PutDateRange(DATERANGE_RANGE, DayStart(2026, 1, 5), DayStart(2026, 1, 9));
    store.FailRanges(E_FAIL);
    EXPECT_EQ(ComErrorOf(DATERANGE_PAST_24_HR, 0, 0), E_FAIL);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A comparison with NaN is false, so NaN does not count as reversed and has to be refused as
    // an invalid date instead.
    EXPECT_EQ(ComErrorOf(DATERANGE_RANGE, nan, nan), E_INVALIDARG);
    // The order is fine here, but 3e6 lies beyond 31 December 9999, the last day a DATE can
    // express.
    EXPECT_EQ(ComErrorOf(DATERANGE_ALL, 0, 3e6), E_INVALIDARG);
    ExpectSelection(DATERANGE_RANGE, DayStart(2026, 1, 5), DayEnd(2026, 1, 9));

    CTimeRangeSelection uninitialised;
    EXPECT_THROW(
        {
            try {
                uninitialised.PutDateRange(DATERANGE_PAST_48_HR, 0, 0);
            } catch (const platform::com::ComError& error) {
                EXPECT_EQ(error.Code(), E_POINTER);
                // Rethrown so that EXPECT_THROW still sees the exception after its code has been
                // checked.
                throw;
            }
        },
        platform::com::ComError);
}

TEST_F(TimeRangeSelection, InitializeThrowsWhenTheStoreCannotBeMade)
{
    // Set after the fixture's own selection was initialised, so it is the second object that meets
    // the failure.
    store.FailCreation(REGDB_E_CLASSNOTREG);
    CTimeRangeSelection other;
    try {
        other.Initialize();
        ADD_FAILURE() << "no store, yet initialised";
    } catch (const platform::com::ComError& error) {
        EXPECT_EQ(error.Code(), REGDB_E_CLASSNOTREG);
    }
}

TEST_F(TimeRangeSelection, CopiesShareTheStore)
{
    CTimeRangeSelection copy;
    // The copy was not initialised itself; assignment alone must give it a working store. The copy
    // constructor further down must do the same.
    copy = selection;
    platform::sys::ScopedClock clock(MakeDate(2026, 5, 10, 14, 20, 0));
    copy.PutDateRange(DATERANGE_PAST_7_DAYS, 0, 0);
    CTimeRangeSelection constructed(copy);
    _E_DATE_RANGE range{};
    DATE start = 0, end = 0;
    constructed.GetDateRange(range, start, end);
    EXPECT_EQ(range, DATERANGE_PAST_7_DAYS);
    EXPECT_DOUBLE_EQ(start, DayStart(2026, 5, 4));
    EXPECT_NO_THROW(constructed.PutDateRange(DATERANGE_PAST_30_DAYS, 0, 0));
    EXPECT_EQ(store.Locales().size(), 1u); // one object, shared
}

TEST_F(TimeRangeSelection, OffersTheSevenRangesByName)
{
    _E_DATE_RANGE* ranges = nullptr;
    short count = 0;
    selection.GetDateRangeList(&ranges, &count);
    // Stops the test on a wrong count, since the loops use it as their bound.
    ASSERT_EQ(count, 7);
    for (short i = 0; i < count; ++i) EXPECT_EQ(ranges[i], static_cast<_E_DATE_RANGE>(i + 1));
    CoTaskMemFree(ranges);

    const char* const names[] = {"Past 24 Hours", "Past 48 Hours", "Past 7 Days", "Past 14 Days",
                                 "Past 30 Days",  "Date Range",    "All Data"};
    BSTR* texts = nullptr;
    selection.GetDateRangeListStrings(&texts, &count);
    ASSERT_EQ(count, 7);
    for (short i = 0; i < count; ++i) {
        EXPECT_EQ(platform::com::BstrToUtf8(texts[i]), names[i]);
        BSTR one = nullptr;
        selection.GetDateRangeListString(static_cast<_E_DATE_RANGE>(i + 1), &one);
        EXPECT_EQ(platform::com::BstrToUtf8(one), names[i]);
        SysFreeString(one);
        // Each string is freed on its own before the array that holds the pointers.
        SysFreeString(texts[i]);
    }
    CoTaskMemFree(texts);

    // Tries both neighbours of the valid values 1 to 7, and a combination of two kinds, which is
    // not a kind of its own.
    for (int notOffered : {0, 8, 15, DATERANGE_ALL | DATERANGE_MONDAY, -1}) {
        SCOPED_TRACE(notOffered);
        BSTR name = nullptr;
        try {
            selection.GetDateRangeListString(static_cast<_E_DATE_RANGE>(notOffered), &name);
            ADD_FAILURE() << "named a range that is not offered";
        } catch (const ExReport& error) {
            EXPECT_EQ(error.GetCode(), MakeHResult(0xCFAF0001u));
        }
        // A refused call leaves the out pointer null, so there is nothing to free.
        EXPECT_EQ(name, nullptr);
    }
}

} // namespace
