#include "reports/grid/src/CLogbookReportGridWnd.h"

#include "reports/common/COrvControlModuleExt.h"
#include "reports/grid/src/CReportCommonLogbook.h"
#include "reports/grid/src/GridResources.h"
#include "reports/grid/src/LogbookRichText.h"

#include "VelUtilities/CLocaleDateTime.h"
#include "VelUtilities/COrvScheme.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/locale/Locale.h"
#include "platform/sys/OleDate.h"

#include <algorithm>
#include <map>

using namespace VELGRIDREPORTSLib;
using platform::grid::CellAlign;
using platform::grid::CellStyle;
namespace gdi = platform::gdi;

namespace {

COLORREF Scheme(COrvScheme::E_COLOR color) { return COrvScheme::GetPalRGBColor(color); }

// The first column of each block and, for the header row, the last one.
constexpr int kInsulinColumns[] = {2, 4, 7, 10, 13};
constexpr int kBlockEnds[] = {3, 6, 9, 12, 14};
constexpr int kRightAligned[] = {3, 5, 6, 8, 9, 11, 12, 14};

bool IsInsulinColumn(int col) { return std::find(std::begin(kInsulinColumns), std::end(kInsulinColumns), col) != std::end(kInsulinColumns); }

} // namespace

void CLogbookReportGridWnd::Initialize()
{
    Measure();
    SetupGrid();
}

int CLogbookReportGridWnd::TextWidth(const std::string& text)
{
    if (text.empty()) return 0;
    gdi::CDC dc;
    dc.CreateIC(gdi::ScreenDeviceCaps());
    // A point font, as the cells' rich text names its size in points.
    gdi::LOGFONT logical;
    COrvScheme::CreateLogFont(logical, dc.GetSafeHdc(), COrvScheme::FNT_REPORT_GRID, 0, 400, false, false, false, 0, 0,
                              0);
    const int halfPoints = static_cast<int>(logbook_rtf::SchemeCellFont().points * 2);
    logical.lfHeight = -((halfPoints * dc.GetDeviceCaps(gdi::LOGPIXELSY) + 72) / 144);
    gdi::CFont font;
    font.CreateFontIndirect(logical);
    const gdi::HFONT old = dc.SelectObject(static_cast<gdi::HFONT>(font));
    const int width = dc.GetTextExtent(text).cx;
    dc.SelectObject(old);
    // The grid draws a cell's text 2 pixels in from the left and 3 from the
    // right edge (its grid line included): the text alone would be clipped.
    return width + kCellTextMargin;
}

std::optional<std::string> CLogbookReportGridWnd::HeaderString(std::uint32_t id)
{
    const platform::locale::SatelliteBundle* satellite = ThisControlModule().GetResourceInstance();
    if (!satellite) return std::nullopt;
    return satellite->FindString(id);
}

void CLogbookReportGridWnd::Measure()
{
    CLocaleDateTime dates(platform::locale::UserDefaultLocale(), ThisControlModule().GetLocale());
    widths_ = Widths{};
    widths_.date = TextWidth(dates.Format(platform::sys::MakeDate(2000, 12, 25, 0, 0, 0), "%l"));
    if (widths_.date == 0) widths_.date = 56;
    const std::optional<std::string> insulin = HeaderString(kLogbookInsulinHeader);
    widths_.insulinHeader = insulin ? TextWidth(*insulin) : kMinInsulinWidth;
    MeasureReadings();
    for (std::uint32_t id : {kLogbookBeforeHeader, kLogbookAfterHeader})
        if (const std::optional<std::string> text = HeaderString(id))
            widths_.beforeAfter = std::max(widths_.beforeAfter, TextWidth(*text));
    widths_.single = widths_.beforeAfter;
    widths_.minimumTotal = MinimumTotal();
}

int CLogbookReportGridWnd::MinimumTotal() const
{
    return 5 * widths_.insulin + 6 * widths_.beforeAfter + 2 * widths_.single + widths_.date;
}

void CLogbookReportGridWnd::MeasureReadings()
{
    const int reading = TextWidth(model_ ? model_->GetBgMaximumText() : std::string());
    widths_.beforeAfter = std::max(widths_.beforeAfter, reading);
    widths_.single = std::max(widths_.single, reading);
    if (widths_.beforeAfter == 0) widths_.beforeAfter = 43;
    if (widths_.single == 0) widths_.single = 43;
    // A dose entry is never cut: the insulin columns keep its width.
    if (model_)
        for (const std::string& entry : model_->GetDoseEntries()) widths_.insulin = std::max(widths_.insulin, TextWidth(entry));
    widths_.minimumTotal = MinimumTotal();
}

void CLogbookReportGridWnd::SetupGrid()
{
    CGridWnd::SetupGrid();
    LockUpdate(true);
    SetSelectionMode(0);
    SetColor(GRID_LINES, Scheme(COrvScheme::CLR_LOGBOOK_LINES));
    SetColCount(kColumns);
    SetRowCount(3);
    gdi::LOGFONT font;
    COrvScheme::CreateLogFont(font, nullptr, COrvScheme::FNT_REPORT_GRID, 0, 400, false, false, false, 0, 0, 0);
    SetStandardFont(font);
    cellFont_.CreateFontIndirect(font);
    font.lfWeight = 700;
    boldFont_.CreateFontIndirect(font);
    // The days are ruled off from each other and the blocks from each other.
    SetBorderAboveRows(kFirstDayRow);
    for (int col : kInsulinColumns) SetBorderLeftOfCol(col, true);
    SetColWidth(0, 0);
    SetColWidth(1, widths_.date);
    for (int col = 2; col <= kColumns; ++col)
        SetColWidth(col, IsInsulinColumn(col) ? widths_.insulinHeader
                         : col == 3 || col == 14 ? widths_.single
                                                 : widths_.beforeAfter);
    for (int col : kRightAligned) SetColAlignment(col, CellAlign::Right);
    for (std::uint32_t i = 0; i < 5; ++i) {
        SetHeaderText(kInsulinColumns[i], HeaderString(kLogbookNightHeader + i).value_or(std::string()));
        CoverCells(0, kInsulinColumns[i], kBlockEnds[i]);
        if (kBlockEnds[i] - kInsulinColumns[i] == 2) CoverCells(1, kInsulinColumns[i] + 1, kBlockEnds[i]);
    }
    // Columns without a split into before and after the meal name their content once over rows 1 and 2.
    for (int col : {1, 2, 3, 4, 7, 10, 13, 14}) CoverCells(1, col, 2, col);
    SetCellTextFn([this](long row, int col) { return row < kFirstDayRow ? HeaderRowText(row, col) : GetCellText(row, col); });
    SetFrozenRows(2, true);
    SetColor(SCROLL_BAR_BACK, Scheme(static_cast<COrvScheme::E_COLOR>(0)));
    LockUpdate(false);
    Redraw();
}

std::string CLogbookReportGridWnd::UnitName() const { return model_ ? model_->GetBgUnitName() : std::string(); }

std::string CLogbookReportGridWnd::HeaderRowText(long row, int col)
{
    const auto text = [this](std::uint32_t id) { return HeaderString(id).value_or(std::string()); };
    if (row == 1) {
        if (col == 1) return UnitName();
        if (IsInsulinColumn(col)) return text(kLogbookInsulinHeader);
        if (col == 3 || col == 14) return text(kLogbookSingleBgHeader);
        if (col == 5 || col == 8 || col == 11) return text(kLogbookMealBgHeader);
        return {};
    }
    if (col == 5 || col == 8 || col == 11) return text(kLogbookBeforeHeader);
    if (col == 6 || col == 9 || col == 12) return text(kLogbookAfterHeader);
    return {};
}

void CLogbookReportGridWnd::SetData(LogbookDaySource* days)
{
    days_ = days;
    MeasureReadings();
    SetRowCount(static_cast<long>(days_ ? days_->DayCount() : 0) + 2);
    FitDayRows();
    // The new days' doses may need wider insulin columns.
    if (GetColCount() == kColumns) FitColumnsToWidth(GetGridArea().width());
    Redraw();
}

void CLogbookReportGridWnd::FitRowHeights(long first, long last)
{
    CGridWnd::FitRowHeights(first, std::min(last, kFirstDayRow - 1));
    if (last >= kFirstDayRow) FitDayRows();
}

void CLogbookReportGridWnd::FitDayRows()
{
    if (!days_ || days_->DayCount() == 0) return;
    // A day is as tall as its fullest cell (the day's name and date take two
    // lines); days of as many lines share the height the first of them
    // needs. Most days have two lines: they take the rows' common height.
    std::map<int, int> heightOfLines;
    const auto heightFor = [&](long row, int lines) {
        auto height = heightOfLines.find(lines);
        if (height == heightOfLines.end()) height = heightOfLines.emplace(lines, FittedRowHeight(row)).first;
        return height->second;
    };
    const std::size_t count = days_->DayCount();
    std::size_t twoLines = 0;
    while (twoLines < count && days_->DayLines(twoLines) > 2) ++twoLines;
    SetBodyRowHeight(twoLines < count ? heightFor(kFirstDayRow + static_cast<long>(twoLines), 2) : 0);
    days_->ForEachTallDay([&](std::size_t index, int lines) {
        const long row = kFirstDayRow + static_cast<long>(index);
        SetRowHeightAt(row, heightFor(row, lines));
    });
}

std::string CLogbookReportGridWnd::GetCellText(long row, int col) const
{
    const long index = row - kFirstDayRow;
    if (!days_ || index < 0 || static_cast<std::size_t>(index) >= days_->DayCount()) return {};
    const S_LOGBOOK_DAY& day = days_->Day(static_cast<std::size_t>(index));
    const auto& g = day.groups;
    switch (col) {
    case 1: return day.dayText;
    case 2: return g[S_LOGBOOK_DAY::NIGHT].insulinText;
    case 3: return g[S_LOGBOOK_DAY::NIGHT].singleText;
    case 4: return g[S_LOGBOOK_DAY::BREAKFAST].insulinText;
    case 5: return g[S_LOGBOOK_DAY::BREAKFAST].beforeText;
    case 6: return g[S_LOGBOOK_DAY::BREAKFAST].afterText;
    case 7: return g[S_LOGBOOK_DAY::LUNCH].insulinText;
    case 8: return g[S_LOGBOOK_DAY::LUNCH].beforeText;
    case 9: return g[S_LOGBOOK_DAY::LUNCH].afterText;
    case 10: return g[S_LOGBOOK_DAY::DINNER].insulinText;
    case 11: return g[S_LOGBOOK_DAY::DINNER].beforeText;
    case 12: return g[S_LOGBOOK_DAY::DINNER].afterText;
    case 13: return g[S_LOGBOOK_DAY::EVENING].insulinText;
    case 14: return g[S_LOGBOOK_DAY::EVENING].singleText;
    default: return {};
    }
}

void CLogbookReportGridWnd::GetStyleRowCol(long row, int col, CellStyle& style)
{
    CGridWnd::GetStyleRowCol(row, col, style);
    style.ellipsis = false;
    if (col == 0) return;
    if (row == 0) {
        style.align = CellAlign::Center;
        style.font = boldFont_;
        style.textColor = Scheme(COrvScheme::CLR_LOGBOOK_HEADER_TEXT);
        style.interior = Scheme(COrvScheme::CLR_LOGBOOK_HEADER_BACK);
        return;
    }
    if (row < kFirstDayRow) {
        style.align = CellAlign::Center;
        style.font = cellFont_;
        style.interior = Scheme(COrvScheme::CLR_LOGBOOK_CELL_BACK);
        return;
    }
    style.font = cellFont_;
    style.richText = true;
    // Without a model (the blank logbook) a line below every seventh row parts the four weeks.
    if (!model_ && row != 30 && (row - 2) % 7 == 0) style.borderBottom = true;
}

void CLogbookReportGridWnd::Scroll(_E_REPORT_COMMAND command)
{
    switch (command) {
    case RC_SCROLL_PAGE_UP: ScrollRows(-std::max(1L, GetRowsPerPage(true))); break;
    case RC_SCROLL_PAGE_DOWN: ScrollRows(std::max(1L, GetRowsPerPage(true))); break;
    case RC_SCROLL_LINE_UP: ScrollRows(-1); break;
    case RC_SCROLL_LINE_DOWN: ScrollRows(1); break;
    default: break;
    }
}

void CLogbookReportGridWnd::FitColumnsToWidth(int clientWidth)
{
    LockUpdate(true);
    if (clientWidth >= widths_.minimumTotal + 2) {
        const int spare =
            clientWidth - (2 * widths_.single + 6 * widths_.beforeAfter + widths_.date + 2);
        for (int i = 0; i < 5; ++i) SetColWidth(kInsulinColumns[i], spare / 5 + (i < spare % 5 ? 1 : 0));
    } else if (GetColWidth(2) != widths_.insulin) {
        for (int col : kInsulinColumns) SetColWidth(col, widths_.insulin);
    }
    LockUpdate(false);
    Redraw();
}

void CLogbookReportGridWnd::resizeEvent(QResizeEvent* event)
{
    CGridWnd::resizeEvent(event);
    if (GetColCount() == kColumns) FitColumnsToWidth(GetGridArea().width());
}
