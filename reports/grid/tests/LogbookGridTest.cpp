// The logbook grid: the widths it measures, how the insulin columns share
// the width left, and what it shows before any day.
#include "reports/grid/src/CLogbookReportGridWnd.h"
#include "reports/grid/tests/LogbookFixture.h"

#include "VelUtilities/COrvScheme.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/grid/RichTextPainter.h"
#include "platform/sys/OleDate.h"

#include <map>
#include <string>
#include <vector>

using logbook_testing::LogbookFixture;

namespace {

// A grid whose texts are `charWidth` pixels a character and whose satellite
// holds only `strings`.
class MeasuredGrid : public CLogbookReportGridWnd {
public:
    MeasuredGrid(int charWidth, std::map<std::uint32_t, std::string> strings)
        : charWidth_(charWidth), strings_(std::move(strings))
    {
    }
    platform::grid::CellStyle Style(long row, int col)
    {
        platform::grid::CellStyle style;
        GetStyleRowCol(row, col, style);
        return style;
    }
    std::string Shown(long row, int col) { return Style(row, col).value; }

protected:
    int TextWidth(const std::string& text) override { return charWidth_ * static_cast<int>(text.size()); }
    std::optional<std::string> HeaderString(std::uint32_t id) override
    {
        auto it = strings_.find(id);
        return it == strings_.end() ? std::nullopt : std::optional<std::string>(it->second);
    }

private:
    int charWidth_;
    std::map<std::uint32_t, std::string> strings_;
};

const std::map<std::uint32_t, std::string> kHeaders{{119, "Insulin"}, {130, "Before"}, {131, "After"}};

struct WidthCase {
    const char* name;
    bool withModel;
    std::map<std::uint32_t, std::string> strings;
    int charWidth;
    CLogbookReportGridWnd::Widths expected; // date, insulin header, before/after, single, minimum total
};

class LogbookGridWidths : public LogbookFixture, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(LogbookGridWidths, AreMeasuredFromTheirTexts)
{
    const WidthCase& c = GetParam();
    MeasuredGrid grid(c.charWidth, c.strings);
    if (c.withModel) grid.SetModel(model.get());
    grid.Initialize();
    EXPECT_EQ(grid.GetWidths(), c.expected);
    const std::vector<int> shown{grid.GetColWidth(1), grid.GetColWidth(2), grid.GetColWidth(3), grid.GetColWidth(5)};
    EXPECT_EQ(shown, (std::vector<int>{c.expected.date, c.expected.insulinHeader, c.expected.single,
                                       c.expected.beforeAfter}));
}

// Six pixels a character: "12/25/2000" 60, "Insulin" 42, "Before" 36, the
// highest reading "600" 18.
INSTANTIATE_TEST_SUITE_P(
    Table, LogbookGridWidths,
    ::testing::Values(WidthCase{"FromTheDateTheHeadersAndTheHighestReading", true, kHeaders, 6, {60, 42, 36, 36, 353}},
                      WidthCase{"TheHighestReadingWidensTheReadingColumns", true, {{119, "I"}, {130, "B"}, {131, "A"}},
                                6, {60, 6, 18, 18, 209}},
                      WidthCase{"TextsWithoutWidthTakeTheDefaults", true, kHeaders, 0, {56, 0, 43, 43, 405}},
                      WidthCase{"WithoutTheStringsTheColumnsKeepTheirMinimum", false, {}, 6, {60, 1, 43, 43, 409}}),
    [](const ::testing::TestParamInfo<WidthCase>& info) { return std::string(info.param.name); });

using LogbookGrid = LogbookFixture;

TEST_F(LogbookGrid, TheInsulinColumnsShareWhatTheOthersLeave)
{
    // Minimum total 353: five 1-pixel insulin columns, six of 36, two of 36 and the date's 60.
    const struct {
        const char* name;
        std::vector<int> clientWidths; // in order
        std::vector<int> insulin;      // columns 2, 4, 7, 10 and 13 after the last
    } cases[] = {
        {"a spare of 7", {353 + 2 + 2}, {2, 2, 1, 1, 1}},
        {"a spare of 12", {353 + 2 + 7}, {3, 3, 2, 2, 2}},
        {"the minimum plus 2", {1000, 353 + 2}, {1, 1, 1, 1, 1}},
        {"one less collapses a wide grid's", {1000, 353 + 1}, {1, 1, 1, 1, 1}},
        {"one less collapses the header's width", {353 + 1}, {1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        MeasuredGrid grid(6, kHeaders);
        grid.SetModel(model.get());
        grid.Initialize();
        for (int width : c.clientWidths) grid.FitColumnsToWidth(width);
        const std::vector<int> insulin{grid.GetColWidth(2), grid.GetColWidth(4), grid.GetColWidth(7),
                                       grid.GetColWidth(10), grid.GetColWidth(13)};
        EXPECT_EQ(insulin, c.insulin) << c.name;
    }
}

TEST_F(LogbookGrid, BeforeAnyDayItShowsItsHeaderRowsAndOneEmptyRow)
{
    MeasuredGrid grid(6, {{119, "Insulin"}, {125, "Night"}, {126, "Breakfast"}, {127, "Lunch"}, {128, "Dinner"},
                          {129, "Evening"}, {130, "Before"}, {131, "After"}, {162, "Blood Glucose"}, {164, "BG"}});
    grid.SetModel(model.get());
    grid.Initialize();
    EXPECT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetFrozenRows(), 2);
    const std::vector<std::vector<std::string>> expected{
        {"", "Night", "", "Breakfast", "", "", "Lunch", "", "", "Dinner", "", "", "Evening", ""},
        {"mg/dL", "Insulin", "BG", "Insulin", "Blood Glucose", "", "Insulin", "Blood Glucose", "", "Insulin",
         "Blood Glucose", "", "Insulin", "BG"},
        {"", "", "", "", "Before", "After", "", "Before", "After", "", "Before", "After", "", ""},
        std::vector<std::string>(14),
    };
    for (long row = 0; row <= 3; ++row) {
        std::vector<std::string> shown;
        for (int col = 1; col <= 14; ++col) shown.push_back(grid.Shown(row, col));
        EXPECT_EQ(shown, expected[static_cast<std::size_t>(row)]) << row;
    }
    // A day list shows one row a day below the headers.
    model->PutDateRange(VELORVIADATALib::DATERANGE_RANGE, logbook_testing::kMonday, logbook_testing::kMonday + 1);
    grid.SetData(model.get());
    EXPECT_EQ(grid.GetRowCount(), 2 + 2);
    EXPECT_EQ(grid.Shown(4, 1), model->Day(1).dayText);
}

} // namespace

namespace {

TEST_F(LogbookGrid, WithoutAModelLinesBelowRows9_16And23PartTheWeeks)
{
    MeasuredGrid grid(6, kHeaders);
    grid.Initialize();
    LogbookDayList days;
    days.days.resize(28);
    grid.SetData(&days);
    std::vector<long> ruled;
    for (long row = 3; row <= grid.GetRowCount(); ++row)
        if (grid.Style(row, 1).borderBottom) ruled.push_back(row);
    EXPECT_EQ(ruled, (std::vector<long>{9, 16, 23}));
    EXPECT_TRUE(grid.Style(3, 1).richText);
    EXPECT_EQ(grid.Shown(1, 1), ""); // no model: no unit name
}

} // namespace

namespace {

TEST_F(LogbookGrid, EachDayIsAsTallAsItsFullestCell)
{
    const double monday = logbook_testing::kMonday;
    std::vector<VELMETAPATIENTLib::_S_REPORT_DATA> records(3);
    for (int i = 0; i < 3; ++i) {
        records[i].dtDateTime = monday + 1 + (6 + i) / 24.0; // three readings before Tuesday's breakfast
        records[i].dValue = 100 + i;
        records[i].eMealTag = VELORVIADATALib::TMBLK_BEFORE_BFAST;
        records[i].eMeterRange = VELORVIADATALib::MTRANGE_IN_RANGE;
    }
    model->BuildDays(monday, monday + 1, records.data(), 3);
    MeasuredGrid grid(6, kHeaders);
    grid.SetModel(model.get());
    grid.Initialize();
    grid.SetData(model.get());
    const long monday_ = CLogbookReportGridWnd::kFirstDayRow, tuesday = monday_ + 1;
    EXPECT_EQ(grid.GetRowHeightAt(monday_), grid.FittedRowHeight(monday_));
    EXPECT_EQ(grid.GetRowHeightAt(tuesday), grid.FittedRowHeight(tuesday));
    EXPECT_GT(grid.GetRowHeightAt(tuesday), grid.GetRowHeightAt(monday_));
    EXPECT_GT(grid.GetRowHeightAt(monday_), grid.GetRowHeight()); // two lines
}

} // namespace

namespace {

// The day column holds the widest short date's day cell as the grid draws it.
TEST_F(LogbookGrid, TheDayColumnHoldsTheWidestDateAsDrawn)
{
    const DATE christmas = platform::sys::MakeDate(2000, 12, 25, 0, 0, 0);
    model->BuildDays(christmas, christmas, nullptr, 0);
    CLogbookReportGridWnd grid;
    grid.SetModel(model.get());
    grid.Initialize();
    platform::gdi::CDC dc;
    dc.CreateIC(platform::gdi::ScreenDeviceCaps());
    platform::gdi::LOGFONT base;
    COrvScheme::CreateLogFont(base, dc.GetSafeHdc(), COrvScheme::FNT_REPORT_GRID, 0, 400, false, false, false, 0, 0, 0);
    const platform::grid::RichText text = platform::grid::RichText::Parse(model->Day(0).dayText);
    platform::grid::RichTextFonts fonts;
    platform::grid::RichTextPainter painter(text, base, dc.GetDeviceCaps(platform::gdi::LOGPIXELSY), fonts);
    EXPECT_GE(grid.GetColWidth(1), painter.Measure(dc).cx + CLogbookReportGridWnd::kCellTextMargin);
}

} // namespace

namespace {

// A dose with its insulin's name ("12.0 30/70") is shown whole in every
// block's insulin column: in a grid of a report's width, where the columns
// share what the others leave, and in a narrow one, where they keep their
// widest entry's width rather than collapse.
TEST_F(LogbookGrid, EveryDoseEntryFitsItsInsulinColumn)
{
    const double tuesday = logbook_testing::kMonday + 1;
    std::vector<VELMETAPATIENTLib::_S_REPORT_DATA> records(8);
    for (int tag = 1; tag <= 8; ++tag) {
        VELMETAPATIENTLib::_S_REPORT_DATA& r = records[static_cast<std::size_t>(tag - 1)];
        r.dtDateTime = tuesday + tag / 10.0;
        r.eMealTag = static_cast<VELORVIADATALib::_E_TIME_BLOCK>(tag);
        r.eMeterRange = VELORVIADATALib::MTRANGE_IN_RANGE;
        r.insDoses[0] = {VELORVIADATALib::INSULIN_30_70, 12.0};
        r.insDoses[1] = {VELORVIADATALib::INSULIN_30_70, 104.5};
    }
    model->BuildDays(tuesday, tuesday, records.data(), static_cast<std::int32_t>(records.size()));
    CLogbookReportGridWnd grid;
    grid.SetModel(model.get());
    grid.Initialize();
    grid.SetData(model.get());
    platform::gdi::CDC dc;
    dc.CreateIC(platform::gdi::ScreenDeviceCaps());
    platform::gdi::LOGFONT base;
    COrvScheme::CreateLogFont(base, dc.GetSafeHdc(), COrvScheme::FNT_REPORT_GRID, 0, 400, false, false, false, 0, 0, 0);
    for (int width : {900, 640, 300}) {
        SCOPED_TRACE(width);
        grid.FitColumnsToWidth(width);
        for (int col : {2, 4, 7, 10, 13}) {
            const std::string cell = grid.GetCellText(CLogbookReportGridWnd::kFirstDayRow, col);
            const platform::grid::RichText text = platform::grid::RichText::Parse(cell);
            ASSERT_NE(text.PlainText().find("30/70"), std::string::npos) << col;
            platform::grid::RichTextFonts fonts;
            platform::grid::RichTextPainter painter(text, base, dc.GetDeviceCaps(platform::gdi::LOGPIXELSY), fonts);
            EXPECT_GE(grid.GetColWidth(col), painter.Measure(dc).cx + CLogbookReportGridWnd::kCellTextMargin)
                << col << " " << text.PlainText();
        }
    }
}

} // namespace
