/*
 * Fills, lays out and paints a two-row strip whose value columns line up with a chart's columns.
 * SetData sizes the grid to one label column plus one column per record and writes the texts. The
 * host's placements are kept apart from the cells and read only in Draw, so SetColumnWidth and
 * SetData may come in either order. Draw works out every rectangle afresh, which lets one set of
 * cells serve both screen and printer.
 */
#include "reports/statistics/src/CColumnStatsTable.h"

#include "reports/statistics/src/StatisticsResources.h"
#include "reports/statistics/src/StatsLayout.h"

#include "platform/com/ComError.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace VELORVIADATALib;
namespace com = platform::com;
namespace gdi = platform::gdi;

namespace {

constexpr unsigned kLabelFormat = gdi::DT_VCENTER | gdi::DT_SINGLELINE;                  // 0x24
constexpr unsigned kValueFormat = gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE; // 0x25

// Coordinates from a host's placement kept where device coordinates can go.
int Coordinate(long long value)
{
    // About 268 million: the difference of two clamped coordinates still fits an int.
    constexpr long long kLimit = 1 << 28;
    return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

} // namespace

void CColumnStatsTable::SetColumnWidth(long start, long width, bool printing)
{
    (printing ? print_ : screen_) = {start, width};
}

void CColumnStatsTable::SetData(const _S_COLUMN_STATS_DATA* const* data, unsigned count)
{
    // Both checks come before any change, so a refused call leaves the table as it was.
    if (count > kMaxColumns) throw com::ComError(E_INVALIDARG, "too many columns");
    if (count > 0 && (!data || !*data)) throw com::ComError(E_POINTER, "no column records");
    MarkAvailable();
    // Column 0 holds the labels, so three records need four columns. On a new table even a count
    // of 0 makes the label column.
    if (static_cast<int>(count) + 1 != Columns()) MakeCells(kRows, static_cast<int>(count) + 1);
    const std::string unit = GetUnitAbbreviation();
    // An average gets one decimal more than a reading: with nPrecision 0, 113.7 and not 114.
    const short precision = static_cast<short>(GetDisplayParameters().nPrecision + 1);
    FillLabels(unit);
    for (unsigned c = 1; c <= count; ++c) {
        const _S_COLUMN_STATS_DATA& record = (*data)[c - 1];
        Cell(0, static_cast<int>(c)).SetText(FormatString(kCountPattern, {record.uiNumTests}));
        Cell(1, static_cast<int>(c)).SetText(std::isfinite(record.dAvgBg) ? FormatNumber(record.dAvgBg, precision) : "");
    }
    SetFormats();
}

void CColumnStatsTable::ClearValues()
{
    for (int c = 1; c < Columns(); ++c)
        for (int row = 0; row < kRows; ++row) Cell(row, c).SetText({});
}

void CColumnStatsTable::SetLocale(unsigned long lcid)
{
    CStatsTable::SetLocale(lcid);
    // Before the first SetData there are no cells to label. Later the values are emptied, because
    // the records are not kept and cannot be written again.
    if (Columns() == 0) return;
    FillLabels({});
    for (int c = 1; c < Columns(); ++c)
        for (int row = 0; row < kRows; ++row) Cell(row, c).SetText({});
    SetFormats();
}

void CColumnStatsTable::FillLabels(const std::string& unit)
{
    SetLabel(Cell(0, 0), kColumnTestsLabel);
    Cell(1, 0).SetText(FormatString(kColumnAveragePattern, {unit}));
}

void CColumnStatsTable::SetFormats()
{
    for (int row = 0; row < kRows; ++row)
        for (int c = 0; c < Columns(); ++c) {
            Cell(row, c).fontKind = S_STATS_CELL::kNormal;
            Cell(row, c).format = c == 0 ? kLabelFormat : kValueFormat;
        }
}

void CColumnStatsTable::Draw(gdi::CDC& dc, const gdi::CRect& area, const Fonts& fonts, bool printing)
{
    if (Columns() == 0) return;
    // Selected before the labels are measured, since their widths depend on the font.
    dc.SelectObject(fonts.normal);
    const Placement& placement = GetPlacement(printing);
    const std::vector<int> heights = StatsLayout::SplitHeight(std::abs(area.bottom - area.top), kRows);
    const int n = Columns() - 1;

    std::vector<int> rowTops;
    int top = area.top;
    for (int row = 0; row < kRows; ++row) {
        rowTops.push_back(top);
        const int bottom = top + heights[row];
        // Placement is not relative to area. With start 63 and width 149, column 1 spans 63 to 212
        // and column 2 spans 212 to 361.
        for (int c = 1; c <= n; ++c)
            Cell(row, c).rect = {Coordinate(placement.start + static_cast<long long>(placement.width) * (c - 1)), top,
                                 Coordinate(placement.start + static_cast<long long>(placement.width) * c), bottom};
        // Worked out per row: with area.left 0, start 63 and a label 80 wide, this row's first
        // value column begins at 80 while the other row's may still begin at 63.
        const int labelEnd =
            std::max(Coordinate(placement.start), area.left + dc.GetTextExtent(Cell(row, 0).text).cx);
        Cell(row, 0).rect = {area.left, top, labelEnd, bottom};
        if (n > 0) Cell(row, 1).rect.left = labelEnd;
        top = bottom;
    }

    if (printing) {
        // Around the last value column, or the labels when there is none.
        const int right = n > 0 ? Cell(0, n).rect.right : std::max(Cell(0, 0).rect.right, Cell(1, 0).rect.right);
        DrawFrame(dc, area.left, right, rowTops, top);
    }
    for (int row = 0; row < kRows; ++row)
        for (int c = 0; c <= n; ++c) DrawCell(dc, Cell(row, c));
}
