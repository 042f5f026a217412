// What the groups' text shows: the chosen dates as the user's short dates,
// the name of "all data" outside the reports, nothing for a report without
// records; and the painted text following the range.
#include "DateRangeDialogFixture.h"

#include "VelReport/CDlgCommonDateRangeGroup.h"
#include "VelReport/CDlgReportDateRangeGroup.h"
#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>

#include <optional>

using namespace VELORVIADATALib;
using platform::sys::MakeDate;

namespace {

// A template, because the report group and the common group are separate classes that take their
// list through the same call.
template <class Group>
void Offer(Group& group, std::initializer_list<_E_DATE_RANGE> ranges)
{
    const std::vector<_E_DATE_RANGE> list(ranges);
    group.PutDateRangeList(list.data(), static_cast<short>(list.size()));
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class DateRangeText : public DateRangeDialogFixture {};

TEST_F(DateRangeText, TheReportGroupShowsNoDatesForAllDataWithoutRecords)
{
    CDlgReportDateRangeGroup group;
    Offer(group, {DATERANGE_PAST_7_DAYS, DATERANGE_ALL});
    group.PutDates(DATERANGE_ALL, MakeDate(2026, 1, 1), MakeDate(2026, 5, 10, 23, 59, 59));
    group.PutNoRecords(true);
    ASSERT_TRUE(group.Create(&parent, kGroupId));
    EXPECT_EQ(group.RangeText()->Get_Text(), "");

    group.PutNoRecords(false); // takes effect at the next update
    EXPECT_EQ(group.RangeText()->Get_Text(), "");
    // The start moves from 1 to 2 January, so the expected text can only come from this call and
    // not from the dates stored earlier.
    group.PutDates(DATERANGE_ALL, MakeDate(2026, 1, 2), MakeDate(2026, 5, 10, 23, 59, 59));
    EXPECT_EQ(group.RangeText()->Get_Text(), "1/2/2026 - 5/10/2026");

    group.PutNoRecords(true);
    group.PutDates(DATERANGE_PAST_7_DAYS, MakeDate(2026, 5, 4), MakeDate(2026, 5, 10, 23, 59, 59));
    EXPECT_EQ(group.RangeText()->Get_Text(), "5/4/2026 - 5/10/2026"); // only "all data" hides its dates
}

TEST_F(DateRangeText, DatesFollowTheUsersPictures)
{
    // The variable is set before the group exists, so creation and formatting both run under it.
    // The same two days would read 5/4/2026 and 5/10/2026 in the other tests.
    beacon::testing::ScopedEnv german("LC_ALL", "de_DE.UTF-8");
    CDlgReportDateRangeGroup group;
    Offer(group, {DATERANGE_RANGE});
    group.PutDates(DATERANGE_RANGE, MakeDate(2026, 5, 4), MakeDate(2026, 5, 10));
    ASSERT_TRUE(group.Create(&parent, kGroupId));
    EXPECT_EQ(group.RangeText()->Get_Text(), "04.05.2026 - 10.05.2026");
}

// Outside the reports the group asks the store for the dates of a relative
// range each time it shows them (the clock stands at 14:20 on 10 May 2026).
TEST_F(DateRangeText, TheCommonGroupNamesAllDataAndRecomputesRelativeRanges)
{
    CDlgCommonDateRangeGroup group;
    Offer(group, {DATERANGE_PAST_24_HR, DATERANGE_PAST_48_HR, DATERANGE_PAST_7_DAYS, DATERANGE_PAST_14_DAYS,
                  DATERANGE_PAST_30_DAYS, DATERANGE_RANGE, DATERANGE_ALL});
    // These dates go in with every range below, so a relative range that showed them instead of
    // asking the store would be noticed.
    const DATE jan1 = MakeDate(2026, 1, 1), jan2 = MakeDate(2026, 1, 2);
    group.PutDates(DATERANGE_RANGE, jan1, jan2);
    ASSERT_TRUE(group.Create(&parent, kGroupId));
    EXPECT_EQ(group.RangeText()->Get_Text(), "1/1/2026 - 1/2/2026");

    struct Case {
        _E_DATE_RANGE range;
        const char* text;
        std::optional<DATE> start, end;
    };
    // With the clock at 14:20, the hour ranges end at the next full hour, 15:00:00, and start one
    // second after the same hour one or two days earlier. The day ranges count today as a whole
    // day: 4 to 10 May makes 7 dates, 27 April to 10 May makes 14, and 11 April to 10 May makes
    // 30.
    const Case cases[] = {
        {DATERANGE_ALL, "All Data", std::nullopt, std::nullopt},
        {DATERANGE_PAST_24_HR, "5/9/2026 - 5/10/2026", MakeDate(2026, 5, 9, 15, 0, 1), MakeDate(2026, 5, 10, 15, 0, 0)},
        {DATERANGE_PAST_48_HR, "5/8/2026 - 5/10/2026", MakeDate(2026, 5, 8, 15, 0, 1), MakeDate(2026, 5, 10, 15, 0, 0)},
        {DATERANGE_PAST_7_DAYS, "5/4/2026 - 5/10/2026", MakeDate(2026, 5, 4), MakeDate(2026, 5, 10, 23, 59, 59)},
        {DATERANGE_PAST_14_DAYS, "4/27/2026 - 5/10/2026", MakeDate(2026, 4, 27), MakeDate(2026, 5, 10, 23, 59, 59)},
        {DATERANGE_PAST_30_DAYS, "4/11/2026 - 5/10/2026", MakeDate(2026, 4, 11), MakeDate(2026, 5, 10, 23, 59, 59)},
        {DATERANGE_RANGE, "1/1/2026 - 1/2/2026", jan1, jan2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        group.PutDates(c.range, jan1, jan2);
        EXPECT_EQ(group.RangeText()->Get_Text(), c.text);
        // A row sets both dates or neither, so testing the start is enough before reading the end.
        if (c.start) {
            // A DATE counts days, so 1e-7 is about 9 milliseconds: wide enough for rounding, yet
            // far below the one second that separates 15:00:00 from 15:00:01.
            EXPECT_NEAR(group.GetStartDate(), *c.start, 1e-7);
            EXPECT_NEAR(group.GetEndDate(), *c.end, 1e-7);
        }
    }

    // A store that cannot say leaves the dates as they were.
    group.PutDates(DATERANGE_RANGE, jan1, jan2);
    // The custom range is put back first, so the group holds the January dates when the store
    // starts failing. Had the store answered, the text would read 5/4/2026 - 5/10/2026.
    store.FailRanges(E_FAIL);
    group.PutDates(DATERANGE_PAST_7_DAYS, jan1, jan2);
    EXPECT_EQ(group.RangeText()->Get_Text(), "1/1/2026 - 1/2/2026");
}

TEST_F(DateRangeText, ThePaintedTextFollowsTheRange)
{
    CDlgReportDateRangeGroup group;
    Offer(group, {DATERANGE_PAST_7_DAYS, DATERANGE_RANGE});
    group.PutDates(DATERANGE_PAST_7_DAYS, MakeDate(2026, 5, 4), MakeDate(2026, 5, 10));
    ASSERT_TRUE(group.Create(&parent, kGroupId));
    parent.show();
    QWidget* text = group.RangeText();
    // The text is cut out of a grab of the whole group, so what is compared is the text as it
    // appears in place.
    const QImage week = Pixels(&group).copy(text->geometry());
    group.PutDates(DATERANGE_RANGE, MakeDate(2025, 12, 24), MakeDate(2026, 1, 6));
    const QImage holidays = Pixels(&group).copy(text->geometry());
    EXPECT_NE(week, holidays);
    group.PutDates(DATERANGE_PAST_7_DAYS, MakeDate(2026, 5, 4), MakeDate(2026, 5, 10));
    // Returning to the first dates must give the first image again, which would fail if pixels of
    // the longer text stayed behind.
    EXPECT_EQ(Pixels(&group).copy(text->geometry()), week);
}

} // namespace
