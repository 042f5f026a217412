// The logbook's model on the fixture patient: the days of a range, where
// each reading and dose goes, how readings outside the targets are marked,
// and the exact rich text of one day.
#include "reports/grid/tests/LogbookFixture.h"
#include "reports/grid/src/CReportCommonBlankLogbook.h"

#include "reports/grid/src/CLogbookReportGridWnd.h"

#include "platform/com/Bstr.h"
#include "platform/sys/OleDate.h"

#include <malloc.h>

#include <string>
#include <vector>

using namespace VELMETAPATIENTLib;
using namespace VELORVIADATALib;
using logbook_testing::kMonday;
using logbook_testing::LogbookFixture;

namespace {

// The pieces every cell of the scheme's report font (Arial, 8 points) starts with.
const std::string kStart = R"({\rtf1\ansi {\fonttbl \f0\fswiss\prq2\fcharset0 Arial;})";
const std::string kInsulinCell = kStart + R"(\plain\ql\f0\fs16 )";
const std::string kBgCell = kStart + R"({\colortbl;\red0\green0\blue0;\red255\green0\blue0;}\plain\qr\f0\fs16 )";
const std::string kBold = R"(\qr\b\f0\fs16 )";
const std::string kPlainAgain = R"(\plain\f0\fs16 )";

std::string DayCell(const std::string& name, const std::string& date)
{
    return kStart + R"(\ql\b\f0\fs16 )" + name + R"(\line \plain\f0\fs16 )" + date + "}";
}

constexpr double kHour = 1.0 / 24;

_S_REPORT_DATA Reading(DATE when, double value, _E_TIME_BLOCK tag, _E_METER_RANGE range = MTRANGE_IN_RANGE)
{
    _S_REPORT_DATA r{};
    r.dtDateTime = when;
    r.dValue = value;
    r.eMealTag = tag;
    r.eMeterRange = range;
    return r;
}

_S_REPORT_DATA Dosed(_S_REPORT_DATA r, _E_INSULIN insulin, double dose)
{
    r.insDoses[0] = {insulin, dose};
    return r;
}

// One cell of a day: its block and which of the block's texts.
struct Cell {
    int group;
    std::string S_LOGBOOK_GROUP::*text;
};
constexpr Cell kBeforeBreakfast{S_LOGBOOK_DAY::BREAKFAST, &S_LOGBOOK_GROUP::beforeText};
constexpr Cell kAfterBreakfast{S_LOGBOOK_DAY::BREAKFAST, &S_LOGBOOK_GROUP::afterText};
constexpr Cell kBeforeLunch{S_LOGBOOK_DAY::LUNCH, &S_LOGBOOK_GROUP::beforeText};
constexpr Cell kAfterLunch{S_LOGBOOK_DAY::LUNCH, &S_LOGBOOK_GROUP::afterText};
constexpr Cell kBeforeDinner{S_LOGBOOK_DAY::DINNER, &S_LOGBOOK_GROUP::beforeText};
constexpr Cell kAfterDinner{S_LOGBOOK_DAY::DINNER, &S_LOGBOOK_GROUP::afterText};
constexpr Cell kEvening{S_LOGBOOK_DAY::EVENING, &S_LOGBOOK_GROUP::singleText};
constexpr Cell kNight{S_LOGBOOK_DAY::NIGHT, &S_LOGBOOK_GROUP::singleText};
constexpr Cell kBreakfastInsulin{S_LOGBOOK_DAY::BREAKFAST, &S_LOGBOOK_GROUP::insulinText};

// The fourteen texts a day shows, in column order.
std::vector<std::string> ShownTexts(const S_LOGBOOK_DAY& day)
{
    const auto& g = day.groups;
    return {day.dayText,
            g[S_LOGBOOK_DAY::NIGHT].insulinText,     g[S_LOGBOOK_DAY::NIGHT].singleText,
            g[S_LOGBOOK_DAY::BREAKFAST].insulinText, g[S_LOGBOOK_DAY::BREAKFAST].beforeText,
            g[S_LOGBOOK_DAY::BREAKFAST].afterText,   g[S_LOGBOOK_DAY::LUNCH].insulinText,
            g[S_LOGBOOK_DAY::LUNCH].beforeText,      g[S_LOGBOOK_DAY::LUNCH].afterText,
            g[S_LOGBOOK_DAY::DINNER].insulinText,    g[S_LOGBOOK_DAY::DINNER].beforeText,
            g[S_LOGBOOK_DAY::DINNER].afterText,      g[S_LOGBOOK_DAY::EVENING].insulinText,
            g[S_LOGBOOK_DAY::EVENING].singleText};
}

using LogbookModel = LogbookFixture;

TEST_F(LogbookModel, OneDaysFourteenTextsExactly)
{
    // Monday of the fixture week: readings on and beside the targets 180 / 70 / 50.
    model->PutDateRange(DATERANGE_RANGE, kMonday, kMonday);
    ASSERT_EQ(model->DayCount(), 1u);
    const std::vector<std::string> expected{
        DayCell("Mon", "1/1/2024"),
        kInsulinCell + "}",
        kBgCell + "110}",
        kInsulinCell + R"(4.0 R\line 10.0 N})",
        kBgCell + kBold + "69" + kPlainAgain + "}",
        kBgCell + "70}",
        kInsulinCell + "6.0 R}",
        kBgCell + "180}",
        kBgCell + kBold + "181" + kPlainAgain + "}",
        kInsulinCell + "8.0 R}",
        kBgCell + kBold + "50" + kPlainAgain + "}",
        kBgCell + kBold + R"({\f0\cf2 49})" + kPlainAgain + "}",
        kInsulinCell + "12.0 N}",
        kBgCell + "120}",
    };
    EXPECT_EQ(ShownTexts(model->Day(0)), expected);
    EXPECT_EQ(model->GetBgUnitName(), "mg/dL");
}

struct Placement {
    int day;
    Cell cell;
    std::string text; // the cell's text after its opening, without the closing brace
};

struct DaysCase {
    const char* name;
    DATE start;
    DATE end;
    std::vector<_S_REPORT_DATA> records;
    std::vector<std::string> dayNames; // each day's name and date, in order
    std::vector<Placement> placed;      // every other cell stays empty
};

class LogbookDays : public LogbookFixture, public ::testing::WithParamInterface<DaysCase> {};

TEST_P(LogbookDays, PlacesEachRecordOnItsDayAndCell)
{
    const DaysCase& c = GetParam();
    model->BuildDays(c.start, c.end, c.records.data(), static_cast<std::int32_t>(c.records.size()));
    ASSERT_EQ(model->DayCount(), c.dayNames.size());
    for (std::size_t i = 0; i < model->DayCount(); ++i) {
        SCOPED_TRACE(i);
        S_LOGBOOK_DAY wanted;
        wanted.dayText = DayCell(c.dayNames[i].substr(0, 3), c.dayNames[i].substr(4));
        for (S_LOGBOOK_GROUP& g : wanted.groups) {
            g.insulinText = kInsulinCell + "}";
            g.beforeText = g.afterText = g.singleText = kBgCell + "}";
        }
        for (const Placement& p : c.placed) {
            if (p.day != static_cast<int>(i)) continue;
            const bool insulin = p.cell.text == &S_LOGBOOK_GROUP::insulinText;
            wanted.groups[p.cell.group].*p.cell.text = (insulin ? kInsulinCell : kBgCell) + p.text + "}";
        }
        EXPECT_EQ(ShownTexts(model->Day(i)), ShownTexts(wanted));
    }
}

const DATE kTuesday = kMonday + 1, kWednesday = kMonday + 2;

INSTANTIATE_TEST_SUITE_P(
    Table, LogbookDays,
    ::testing::Values(
        DaysCase{"AnEveningToTheNextMorningIsTwoDays", kMonday + 23 * kHour, kTuesday + 1 * kHour,
                 {},
                 {"Mon 1/1/2024", "Tue 1/2/2024"},
                 {}},
        DaysCase{"AnEndBeforeTheStartIsNoDays", kTuesday, kMonday, {}, {}, {}},
        DaysCase{"TwoReadingsBeforeBreakfastShareACellOnTwoLines", kMonday, kMonday,
                 {Reading(kMonday + 6.5 * kHour, 100, TMBLK_BEFORE_BFAST),
                  Reading(kMonday + 7 * kHour, 110, TMBLK_BEFORE_BFAST)},
                 {"Mon 1/1/2024"},
                 {{0, kBeforeBreakfast, R"(100\line 110)"}}},
        DaysCase{"ReadingsOutsideTheTargetsAreMarkedMeterHighAndLowNever", kMonday,
                 kMonday,
                 {Reading(kMonday + 6 * kHour, 49, TMBLK_BEFORE_BFAST),
                  Reading(kMonday + 8 * kHour, 69, TMBLK_AFTER_BFAST),
                  Reading(kMonday + 12 * kHour, 100, TMBLK_BEFORE_LUNCH),
                  Reading(kMonday + 14 * kHour, 181, TMBLK_AFTER_LUNCH),
                  Reading(kMonday + 18 * kHour, 20, TMBLK_BEFORE_DINNER, MTRANGE_LOW_RANGE),
                  Reading(kMonday + 20 * kHour, 600, TMBLK_AFTER_DINNER, MTRANGE_HIGH_RANGE),
                  Reading(kMonday + 21 * kHour, 50, TMBLK_EVENING),
                  Reading(kMonday + 23 * kHour, 180, TMBLK_NIGHT)},
                 {"Mon 1/1/2024"},
                 {{0, kBeforeBreakfast, kBold + R"({\f0\cf2 49})" + kPlainAgain},
                  {0, kAfterBreakfast, kBold + "69" + kPlainAgain},
                  {0, kBeforeLunch, "100"},
                  {0, kAfterLunch, kBold + "181" + kPlainAgain},
                  {0, kBeforeDinner, "LO"},
                  {0, kAfterDinner, "HI"},
                  {0, kEvening, kBold + "50" + kPlainAgain},
                  {0, kNight, "180"}}},
        DaysCase{"ADoseWithoutMealTagIsLeftOut", kMonday, kMonday,
                 {Dosed(Reading(kMonday + 7 * kHour, 0, TMBLK_NONE), INSULIN_REGULAR, 4),
                  Dosed(Reading(kMonday + 7 * kHour, 0, TMBLK_BEFORE_BFAST), INSULIN_REGULAR, 6)},
                 {"Mon 1/1/2024"},
                 {{0, kBreakfastInsulin, "6.0 R"}}},
        DaysCase{"RecordsOutsideTheRangeOrOutOfOrderLandOnTheirOwnDaysOrNowhere", kMonday,
                 kWednesday,
                 {Reading(kWednesday + 7 * kHour, 100, TMBLK_BEFORE_BFAST),
                  Reading(kWednesday + 3 + 7 * kHour, 200, TMBLK_BEFORE_BFAST),
                  Reading(kMonday + 7 * kHour, 110, TMBLK_BEFORE_BFAST),
                  Reading(kMonday - 1 + 7 * kHour, 120, TMBLK_BEFORE_BFAST),
                  Reading(kTuesday + 7 * kHour, 130, TMBLK_BEFORE_BFAST),
                  Reading(kWednesday + 400, 140, TMBLK_BEFORE_BFAST)},
                 {"Mon 1/1/2024", "Tue 1/2/2024", "Wed 1/3/2024"},
                 {{0, kBeforeBreakfast, "110"}, {1, kBeforeBreakfast, "130"}, {2, kBeforeBreakfast, "100"}}}),
    [](const ::testing::TestParamInfo<DaysCase>& info) { return std::string(info.param.name); });

// Bytes the process holds on its heap.
std::size_t HeapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A range of a century around a year of readings, shown in the grid and
// painted: the days' texts are made for the rows drawn, not for the range,
// and the rows draw what the records say.
TEST_F(LogbookModel, ACenturyCostsTheRecordsAndThePageNotADayEach)
{
    const DATE first = platform::sys::MakeDate(1926, 1, 1, 0, 0, 0);
    const DATE last = platform::sys::MakeDate(2026, 12, 31, 0, 0, 0);
    const std::size_t days = static_cast<std::size_t>(last - first) + 1;
    CLogbookReportGridWnd grid;
    grid.SetModel(model.get());
    grid.Initialize();
    grid.resize(900, 600);
    const std::size_t before = HeapInUse();
    model->PutDateRange(DATERANGE_RANGE, first, last);
    grid.SetData(model.get());
    grid.SetTopRow(CLogbookReportGridWnd::kFirstDayRow + static_cast<long>(kMonday - first));
    const QImage painted = grid.grab().toImage();
    const std::size_t grown = HeapInUse() - before;
    ASSERT_FALSE(painted.isNull());
    EXPECT_EQ(model->DayCount(), days);
    EXPECT_EQ(grid.GetRowCount(), static_cast<long>(days) + 2);
    // A day of the range costs no texts: the records, the rows shown and some bookkeeping per row.
    EXPECT_LT(grown, 8u << 20) << grown / days << " bytes a day";
    EXPECT_EQ(model->Day(0).dayText, DayCell("Fri", "1/1/1926"));
    EXPECT_EQ(model->Day(days - 1).dayText, DayCell("Thu", "12/31/2026"));
    const std::size_t monday = static_cast<std::size_t>(kMonday - first);
    EXPECT_EQ(model->Day(monday).dayText, DayCell("Mon", "1/1/2024"));
    EXPECT_EQ(model->Day(monday).groups[S_LOGBOOK_DAY::BREAKFAST].afterText, kBgCell + "70}");
    EXPECT_EQ(model->Day(monday - 1).groups[S_LOGBOOK_DAY::BREAKFAST].afterText, kBgCell + "}");
}

TEST_F(LogbookModel, AnAbbreviationWithMarkupShowsLiterally)
{
    _S_PATIENT_INSULIN insulin{1, INSULIN_REGULAR, platform::com::AllocBstr(R"({\b}x)")};
    platform::com::ComPtr<IPatientInsulins> insulins;
    ASSERT_EQ(fixture->Patient()->QueryInterface(IPatientInsulins::Iid, insulins.ReleaseAndGetVoidAddress()), S_OK);
    ASSERT_EQ(insulins->PutInsulinsInfo(1, &insulin, 1), S_OK);
    SysFreeString(insulin.pszInsAbbr);
    const _S_REPORT_DATA dose = Dosed(Reading(kMonday + 7 * kHour, 0, TMBLK_BEFORE_BFAST), INSULIN_REGULAR, 4);
    model->BuildDays(kMonday, kMonday, &dose, 1);
    ASSERT_EQ(model->DayCount(), 1u);
    EXPECT_EQ(model->Day(0).groups[S_LOGBOOK_DAY::BREAKFAST].insulinText, kInsulinCell + R"(4.0 \{\\b\}x})");
}

} // namespace

namespace {

using BlankLogbookModel = LogbookFixture;

TEST_F(BlankLogbookModel, FourWeeksFromMondayToSundayWithDayNamesOnly)
{
    CReportCommonBlankLogbook blank;
    blank.Initialize();
    EXPECT_EQ(blank.GetTitle(), std::optional<std::string>("Logbook"));
    const std::vector<S_LOGBOOK_DAY>& days = blank.GetDays().days;
    ASSERT_EQ(days.size(), 28u);
    const char* names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    for (std::size_t i = 0; i < days.size(); ++i) {
        EXPECT_EQ(days[i].dayText, kStart + R"(\ql\f0\fs16 )" + names[i % 7] + R"(\line \plain\f0\fs16  })") << i;
        for (const S_LOGBOOK_GROUP& g : days[i].groups)
            EXPECT_EQ(g.insulinText + g.beforeText + g.afterText + g.singleText, "") << i;
    }
}

} // namespace
