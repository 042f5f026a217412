/*
 * Turns a period's readings into counts, percentages and extremes, and shows them in a fixed grid
 * of labels and values. The constructor makes the cells and their formats, SetLocale writes the
 * labels, and SetData runs Compute and then writes the value cells through FillCells. Draw only
 * measures and places the texts already in the cells, so it never recomputes a statistic. A change
 * of locale empties the value cells, so SetData has to follow it before figures show again.
 */
#include "reports/statistics/src/CStandardStatsTable.h"

#include "reports/statistics/src/StatisticsResources.h"
#include "reports/statistics/src/StatsLayout.h"

#include "common/errorlog/ErrorLog.h"
#include "platform/com/ComError.h"
#include "platform/gdi/DeviceCaps.h"

#include <cmath>
#include <cstdlib>

using namespace VELMETAPATIENTLib;
using namespace VELORVIADATALib;
namespace com = platform::com;
namespace gdi = platform::gdi;

namespace {

constexpr unsigned kLeft = gdi::DT_VCENTER | gdi::DT_SINGLELINE;                 // 0x24
constexpr unsigned kRight = gdi::DT_RIGHT | gdi::DT_VCENTER | gdi::DT_SINGLELINE; // 0x26

// Each cell's font kind and text format, by row and column.
struct CellFormat {
    int fontKind;
    unsigned format;
};
constexpr CellFormat N(unsigned format) { return {S_STATS_CELL::kNormal, format}; }
constexpr CellFormat B(unsigned format) { return {S_STATS_CELL::kBold, format}; }
// Format 0 falls on exactly the cells that kLabels gives kEmptyLabel. A cell that starts to carry
// text needs a real format here as well.
constexpr CellFormat kFormats[CStandardStatsTable::kRows][CStandardStatsTable::kColumns] = {
    {B(kLeft), N(0), B(kRight), B(kRight), N(0), N(kLeft), N(kRight), N(0), N(kLeft), N(kRight)},
    {N(kLeft), N(kLeft), N(kRight), N(kRight), N(0), N(kLeft), N(kRight), N(0), N(kLeft), N(kRight)},
    {N(kLeft), N(kLeft), N(kRight), N(kRight), N(0), N(kLeft), N(kRight), N(0), N(kLeft), N(kRight)},
    {N(kLeft), N(kLeft), N(kRight), N(kRight), N(0), N(kLeft), N(kRight), N(0), N(0), N(0)},
    {N(kLeft), N(kLeft), N(kRight), N(kRight), N(0), N(kLeft), N(kRight), N(0), N(0), N(0)},
};

// The static labels: row, column, text.
struct Label {
    int row, column;
    std::uint32_t id;
};
// These 27 cells and the 23 in kValueCells cover the 50 cells once each. A cell taken out of one
// list has to go into the other, or SetLocale would leave its old text standing.
constexpr Label kLabels[] = {
    {0, 0, kStatisticsLabel}, {0, 1, kEmptyLabel}, {0, 2, kNumberLabel},     {0, 3, kPercentLabel},
    {0, 4, kEmptyLabel},      {0, 7, kEmptyLabel}, {0, 8, kTestsLabel},      {1, 0, kAboveLabel},
    {1, 4, kEmptyLabel},      {1, 7, kEmptyLabel}, {1, 8, kTestsPerDayLabel}, {2, 0, kWithinLabel},
    {2, 4, kEmptyLabel},      {2, 7, kEmptyLabel}, {2, 8, kDeviationLabel},  {3, 0, kBelowLabel},
    {3, 4, kEmptyLabel},      {3, 5, kHiLabel},    {3, 7, kEmptyLabel},      {3, 8, kEmptyLabel},
    {3, 9, kEmptyLabel},      {4, 0, kHypoLabel},  {4, 4, kEmptyLabel},      {4, 5, kLoLabel},
    {4, 7, kEmptyLabel},      {4, 8, kEmptyLabel}, {4, 9, kEmptyLabel},
};

// The value cells, in the order they are filled.
struct Place {
    int row, column;
};
constexpr Place kValueCells[] = {{0, 5}, {0, 6}, {0, 9}, {1, 1}, {1, 2}, {1, 3}, {1, 5}, {1, 6},
                                 {1, 9}, {2, 1}, {2, 2}, {2, 3}, {2, 5}, {2, 6}, {2, 9}, {3, 1},
                                 {3, 2}, {3, 3}, {3, 6}, {4, 1}, {4, 2}, {4, 3}, {4, 6}};

// Gap columns take the surplus width; these give up an excess.
const std::vector<int> kGapColumns = {4, 7};
// These columns hold wording, so a narrow table loses room there before it does in the columns of
// figures.
const std::vector<int> kShrinkingColumns = {1, 5, 8};
// Applied on both sides of a text, so a column is its widest text plus two margins.
constexpr int kCellMargin = 4;
// Units between the columns and the printed frame.
constexpr int kFrameGap = 5;

constexpr char kPopulatingFailed[] = "Standard Stats error populating the cells.";

} // namespace

CStandardStatsTable::CStandardStatsTable()
{
    // The grid exists from here on, so SetLocale can write labels before any data has come.
    MakeCells(kRows, kColumns);
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            Cell(row, column).fontKind = kFormats[row][column].fontKind;
            Cell(row, column).format = kFormats[row][column].format;
        }
}

// One pass sorts the readings into bands and gathers sum and extremes. The deviation needs the
// finished mean, so the accepted values are kept for a second pass.
CStandardStatsTable::Statistics CStandardStatsTable::Compute(const _S_REPORT_DATA* records, int count,
                                                             const _S_TARGET_INFO& target, unsigned days)
{
    Statistics s;
    std::vector<double> values;
    bool first = true;
    for (int i = 0; i < count; ++i) {
        // For HI and LO the value is not looked at: they add to their own counts and stay out of
        // n, the percentages and the mean.
        switch (records[i].eMeterRange) {
        case MTRANGE_LOW_RANGE: ++s.lo; break;
        case MTRANGE_HIGH_RANGE: ++s.hi; break;
        case MTRANGE_IN_RANGE: {
            const double v = records[i].dValue;
            // This leaves the switch, not the loop. Without it a NaN would fail all the
            // comparisons below and be counted as hypo.
            if (!std::isfinite(v)) break;
            s.sum += v;
            ++s.n;
            values.push_back(v);
            // Tested from the top down, so each test may assume the ones before it failed. With
            // levels 180, 70 and 50, a reading of 180 is within, 181 above, 69 and 50 below, and
            // 49 hypo.
            if (v > target.dHighLevel)
                ++s.above;
            else if (v >= target.dLowLevel)
                ++s.within;
            else if (v >= target.dHypoLevel)
                ++s.below;
            else
                ++s.hypo;
            // The flag and not the starting values 0 and -1 decides the first extreme, so the
            // first reading always sets both.
            if (first || v > s.highest) s.highest = v;
            if (first || v < s.lowest) s.lowest = v;
            first = false;
            break;
        }
        default: break; // no reading, or a range the table does not show
        }
    }
    if (s.n > 0) {
        // 100.0 makes this a floating-point division. Each share is rounded on its own when shown,
        // so three bands with one reading each show 33.3 and add up to 99.9.
        s.percentAbove = s.above * 100.0 / s.n;
        s.percentWithin = s.within * 100.0 / s.n;
        s.percentBelow = s.below * 100.0 / s.n;
        s.percentHypo = s.hypo * 100.0 / s.n;
        s.mean = s.sum / s.n;
    } else {
        // With no reading the -1 that lowest starts from must not reach the table; the other
        // figures are already 0.
        s.lowest = 0;
    }
    // Only in-range readings count: 90 of them over 30 days give 3.0, however many HI or LO came
    // with them. Zero days give 0 instead of a division by zero.
    s.testsPerDay = days ? static_cast<double>(s.n) / days : 0.0;
    // The sample deviation, divided by n - 1: 100, 110 and 120 have mean 110 and squares adding up
    // to 200, so the result is the root of 200 / 2, which is 10. A single reading keeps 0.
    if (s.n > 1) {
        double squares = 0;
        for (double v : values) squares += (v - s.mean) * (v - s.mean);
        s.deviation = std::sqrt(squares / (s.n - 1));
    }
    return s;
}

void CStandardStatsTable::SetData(_S_REPORT_DATA* const* records, std::int32_t count, const _S_TARGET_INFO* target,
                                  unsigned days)
{
    // Both checks come before any change, so a refused call leaves the earlier statistics and
    // cells in place.
    if (!target) throw com::ComError(E_POINTER, "no target");
    if (count > 0 && (!records || !*records)) throw com::ComError(E_POINTER, "no records");
    MarkAvailable();
    statistics_ = Compute(count > 0 ? *records : nullptr, count, *target, days);
    hasData_ = true;
    FillCells(*target, GetUnitAbbreviation());
}

void CStandardStatsTable::SetLocale(unsigned long lcid)
{
    // The base goes first, because the labels are read from the satellite it loads.
    CStatsTable::SetLocale(lcid);
    for (const Label& label : kLabels) SetLabel(Cell(label.row, label.column), label.id);
    for (const Place& place : kValueCells) Cell(place.row, place.column).SetText({});
}

// statistics_ keeps its last numbers; HasData tells a caller that they no longer stand.
void CStandardStatsTable::ClearValues()
{
    hasData_ = false;
    for (const Place& place : kValueCells) Cell(place.row, place.column).SetText({});
}

void CStandardStatsTable::FillCells(const _S_TARGET_INFO& target, const std::string& unit)
{
    // Only a ComError is logged; any other exception passes through without an entry.
    try {
        FillValues(target, unit);
    } catch (const com::ComError& e) {
        LogError(e.Code(), kPopulatingFailed, nullptr);
        throw;
    }
}

void CStandardStatsTable::FillValues(const _S_TARGET_INFO& target, const std::string& unit)
{
    const _S_MEAS_DISPLAY_PARAM display = GetDisplayParameters();
    const short p = display.nPrecision;
    const double d = display.dIncrement;
    // A missing suffix string costs the percentages their sign but does not stop the table from
    // being filled.
    const std::string percentSign = ModuleString(kPercentSuffix).value_or(std::string());
    const Statistics& s = statistics_;

    const auto count = [](int value) { return FormatString(kCountPattern, {static_cast<unsigned>(value)}); };
    const auto number = [this](double value, short precision) {
        return FormatString(kValuePattern, {FormatNumber(value, precision)});
    };
    const auto percent = [&](double value) { return FormatString(kPercentPattern, {FormatNumber(value, 1), percentSign}); };
    const std::string high = FormatNumber(target.dHighLevel, p), low = FormatNumber(target.dLowLevel, p),
                      hypo = FormatNumber(target.dHypoLevel, p);
    // The top of the band below target: low level 70 with increment 1 gives 69, so hypo level 50
    // shows 50 to 69. If low and hypo are both 70, 69 would end under the hypo level and the band
    // shows 70 to 70.
    const double belowTop = target.dLowLevel - d;

    Cell(0, 5).SetText(FormatString(kHighestPattern, {unit}));
    Cell(0, 6).SetText(number(s.highest, p));
    Cell(0, 9).SetText(count(s.n));
    Cell(1, 1).SetText(FormatString(kAbovePattern, {high, unit}));
    Cell(1, 2).SetText(count(s.above));
    Cell(1, 3).SetText(percent(s.percentAbove));
    Cell(1, 5).SetText(FormatString(kLowestPattern, {unit}));
    Cell(1, 6).SetText(number(s.lowest, p));
    Cell(1, 9).SetText(number(s.testsPerDay, 1));
    Cell(2, 1).SetText(FormatString(kBandPattern, {low, high, unit}));
    Cell(2, 2).SetText(count(s.within));
    Cell(2, 3).SetText(percent(s.percentWithin));
    Cell(2, 5).SetText(FormatString(kMeanPattern, {unit}));
    // The mean gets one decimal more than the readings; tests per day, deviation and percentages
    // have one decimal in any unit.
    Cell(2, 6).SetText(number(s.mean, static_cast<short>(p + 1)));
    Cell(2, 9).SetText(number(s.deviation, 1));
    // Below the target: from the hypo level up to one increment under the
    // low level, or the hypo level alone when that would end under it.
    Cell(3, 1).SetText(FormatString(kBandPattern, {hypo, belowTop >= target.dHypoLevel ? FormatNumber(belowTop, p) : hypo, unit}));
    Cell(3, 2).SetText(count(s.below));
    Cell(3, 3).SetText(percent(s.percentBelow));
    Cell(3, 6).SetText(count(s.hi));
    Cell(4, 1).SetText(FormatString(kHypoPattern, {hypo, unit}));
    Cell(4, 2).SetText(count(s.hypo));
    Cell(4, 3).SetText(percent(s.percentHypo));
    Cell(4, 6).SetText(count(s.lo));
}

void CStandardStatsTable::Draw(gdi::CDC& dc, const gdi::CRect& given, const Fonts& fonts, bool printing)
{
    // On paper the spacing is the screen's: the cell margin and the frame's
    // 5 units beside the columns are screen pixels scaled to the printer, or
    // on a 600 dpi page the last column's text would touch the frame. The
    // columns move in by what the frame moves out, so the frame stays where
    // the bounds put it.
    const double scale = printing ? std::max(1.0, static_cast<double>(dc.GetDeviceCaps(gdi::LOGPIXELSX)) /
                                                      std::max(1, gdi::ScreenDeviceCaps().logPixelsX))
                                  : 1.0;
    // On a 600 dpi printer with a 96 dpi screen the scale is 6.25, so the margin is 25, the frame
    // gap 31, and the columns move in by 26 on each side. On screen the scale is 1 and the area
    // stays as given.
    const int margin = static_cast<int>(std::lround(kCellMargin * scale));
    const int frameGap = static_cast<int>(std::lround(kFrameGap * scale));
    gdi::CRect area = given;
    area.left += frameGap - kFrameGap;
    area.right -= frameGap - kFrameGap;
    // Bounds narrower than the insets leave no width, not a negative one.
    const int available = std::max(0, area.right - area.left);
    // A wider table may have room for texts marked as cut before, so the marks are dropped. At the
    // same or a smaller width they stand.
    if (available > laidOutWidth_)
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column) Cell(row, column).bTruncated = false;
    laidOutWidth_ = available;

    std::vector<int> widths(kColumns, 0);
    // A text's extent depends on the selected font, so cells are measured one font at a time,
    // which also saves switching fonts from cell to cell.
    for (int kind : {S_STATS_CELL::kNormal, S_STATS_CELL::kBold}) {
        dc.SelectObject(kind == S_STATS_CELL::kBold ? fonts.bold : fonts.normal);
        for (int column = 0; column < kColumns; ++column)
            for (int row = 0; row < kRows; ++row)
                if (Cell(row, column).fontKind == kind)
                    widths[column] = std::max(widths[column], dc.GetTextExtent(Cell(row, column).text).cx);
    }
    // Gap columns start at two margins, 8 units on screen, whatever their cells hold. FitColumns
    // then works from these natural widths.
    for (int column = 0; column < kColumns; ++column)
        widths[column] = column == 4 || column == 7 ? 2 * margin : widths[column] + 2 * margin;
    widths = StatsLayout::FitColumns(std::move(widths), available, kGapColumns, kShrinkingColumns);
    const std::vector<int> heights = StatsLayout::SplitHeight(std::abs(area.bottom - area.top), kRows);

    std::vector<int> rowTops;
    int top = area.top;
    for (int row = 0; row < kRows; ++row) {
        rowTops.push_back(top);
        int left = area.left;
        for (int column = 0; column < kColumns; ++column) {
            // All rows share the same column edges, which is why the rules and the frame below can
            // read theirs from row 0 alone.
            Cell(row, column).rect = {left, top, left + widths[column], top + heights[row]};
            left += widths[column];
        }
        top += heights[row];
    }
    const int bottom = top;

    // Measuring ended with the bold font selected, so the normal one has to be selected again
    // before its cells are drawn.
    for (int kind : {S_STATS_CELL::kNormal, S_STATS_CELL::kBold}) {
        dc.SelectObject(kind == S_STATS_CELL::kBold ? fonts.bold : fonts.normal);
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
                if (Cell(row, column).fontKind == kind) DrawCell(dc, Cell(row, column));
    }

    for (int gap : kGapColumns) {
        const gdi::RECT& cell = Cell(0, gap).rect;
        // A gap from 100 to 108 gets its rule at 104. It runs through all the rows, from the
        // area's top to the bottom of the last one.
        const int x = cell.left + (cell.right - cell.left) / 2;
        dc.MoveTo(x, area.top);
        dc.LineTo(x, bottom);
    }
    // The columns moved in by frameGap - 5, so a frame frameGap outside them lies 5 units beyond
    // the given bounds at any scale, as long as the columns fill the width.
    if (printing) DrawFrame(dc, Cell(0, 0).rect.left, Cell(0, kColumns - 1).rect.right, rowTops, bottom, frameGap);
}
