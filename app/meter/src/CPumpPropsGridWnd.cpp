#include "app/meter/CPumpPropsGridWnd.h"

#include "VelUtilities/COrvScheme.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinute = 1.0 / 1440;

// The time of day of a date, 0 <= t < 1.
double TimeOfDay(DATE date)
{
    const double day = std::floor(date);
    return date - day;
}

bool IsEmpty(const VELMETAPATIENTLib::_S_BASAL_SEGMNT& segment)
{
    return segment.dtStartTime == 0 && segment.dFlowRate == 0;
}

} // namespace

CPumpPropsGridWnd::CPumpPropsGridWnd(TimeText time, RateText rate, QWidget* parent)
    : CGridWnd(parent), time_(std::move(time)), rate_(std::move(rate))
{
    SetCellTextFn([this](long row, int col) {
        return row >= 1 && row <= long(rows_.size()) && col >= 1 && col <= 3 ? rows_[std::size_t(row - 1)].cells[col - 1]
                                                                             : std::string();
    });
}

void CPumpPropsGridWnd::SetupColumns(const std::array<std::string, 3>& headers)
{
    SetupGrid();
    SetSelectionMode(1);
    SetColCount(3);
    SetColWidth(0, 0);
    for (int col = 1; col <= 3; ++col) {
        SetHeaderText(col, headers[std::size_t(col - 1)]);
        SetColWidth(col, 90);
    }
    SetStretchLastColumn(true);
    StretchLastColumn();
}

void CPumpPropsGridWnd::ShowProfile(const VELMETAPATIENTLib::_S_BASAL_PROFILE& profile)
{
    rows_.clear();
    for (int i = 0; i < 12; ++i)
        if (!IsEmpty(profile.basalSegments[i])) rows_.push_back(Row{i, 0, {}});
    if (rows_.empty()) rows_.push_back(Row{0, 0, {}});
    for (Row& row : rows_) {
        const auto& segment = profile.basalSegments[row.segment];
        row.minutes = std::round(TimeOfDay(segment.dtStartTime) * 1440);
        row.cells[0] = time_(segment.dtStartTime);
        row.cells[2] = rate_(segment.dFlowRate);
    }
    // By time of day: a 12-hour text would not sort by its characters.
    std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.minutes < b.minutes; });
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& next = rows_[(i + 1) % rows_.size()];
        double end = next.minutes * kMinute - kMinute;
        if (end < 0) end += 1;
        rows_[i].cells[1] = time_(end);
    }
    ClearSelection(false);
    SetRowCount(long(rows_.size()));
    StretchLastColumn();
    Redraw();
    if (!disabled_) SelectRow(1);
}

int CPumpPropsGridWnd::SegmentOfRow(long row) const
{
    return row >= 1 && row <= long(rows_.size()) ? rows_[std::size_t(row - 1)].segment : -1;
}

int CPumpPropsGridWnd::SelectedSegment() const
{
    const auto& selected = GetSelectedRows();
    return selected.empty() ? -1 : SegmentOfRow(selected.front());
}

long CPumpPropsGridWnd::RowOfSegment(int segment) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].segment == segment) return long(i + 1);
    return 0;
}

std::vector<std::string> CPumpPropsGridWnd::StartTexts() const
{
    std::vector<std::string> texts;
    for (const Row& row : rows_) texts.push_back(row.cells[0]);
    return texts;
}

void CPumpPropsGridWnd::Disable()
{
    if (disabled_) return;
    const auto& selected = GetSelectedRows();
    selectedWhenDisabled_ = selected.empty() ? 0 : selected.front();
    ClearSelection(true);
    const COLORREF grey = COrvScheme::GetPalRGBColor(COrvScheme::CLR_BUTTON_FACE);
    SetColor(GRID_LINES, grey);
    SetColor(COL_HEADER, grey);
    setEnabled(false);
    disabled_ = true;
}

void CPumpPropsGridWnd::Enable()
{
    if (!disabled_) return;
    disabled_ = false;
    setEnabled(true);
    const COLORREF lines = COrvScheme::GetPalRGBColor(COrvScheme::CLR_GRID_LINES_LIGHT);
    SetColor(GRID_LINES, lines);
    SetColor(COL_HEADER, lines);
    if (selectedWhenDisabled_ >= 1 && selectedWhenDisabled_ <= GetRowCount()) SelectRow(selectedWhenDisabled_);
}
