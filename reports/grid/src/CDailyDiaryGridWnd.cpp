#include "reports/grid/src/CDailyDiaryGridWnd.h"

#include "reports/common/COrvControlModuleExt.h"
#include "reports/grid/src/CRptCmnDiaryData.h"

#include "VelUtilities/COrvMessageText.h"
#include "platform/com/ComError.h"
#include "platform/gdi/DeviceCaps.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>

using namespace VELMETAPATIENTLib;

namespace {

// Module string `id` cut to `characters`; empty without one.
std::string ModuleString(std::uint32_t id, int characters)
{
    const platform::locale::SatelliteBundle* satellite = ThisControlModule().GetResourceInstance();
    const std::string text = satellite ? satellite->FindString(id).value_or(std::string()) : std::string();
    return QString::fromStdString(text).left(characters).toStdString();
}

constexpr std::uint32_t kDateFormat = 103;
constexpr std::uint32_t kFirstWidth = 147;

} // namespace

void CDailyDiaryGridWnd::SetupGrid()
{
    CDailyDiaryMeasGridWnd::SetupGrid();
    SetFitShownRows(!wrapTexts_);
    textWidths_.clear(); // measured in the font set up now
    LockUpdate(true);
    SetColCount(kColumns);
    for (int col = 1; col <= kColumns; ++col) SetColWidth(col, GetColumnWidth(col));
    using platform::grid::CellAlign;
    SetColAlignment(2, CellAlign::Right);
    SetColAlignment(3, CellAlign::Center);
    SetColAlignment(4, CellAlign::Right);
    SetColAlignment(6, CellAlign::Right);
    UpdateHeaders(false);
    LockUpdate(false);
    StretchLastColumn();
    Redraw();
}

void CDailyDiaryGridWnd::UpdateHeaders(bool redraw)
{
    if (redraw) LockUpdate(true);
    const auto labels = model_ ? model_->GetUnitLabels() : std::pair<std::string, std::string>("???", "???");
    CoverCells(0, 1, 2);
    SetHeaderText(1, ModuleString(132, 99));
    SetHeaderText(3, ModuleString(117, 99));
    SetHeaderText(4, COrvMessageText::ExpandInserts(ModuleString(124, 99), {ModuleString(118, 99), labels.first}));
    SetHeaderText(5, ModuleString(119, 99));
    SetHeaderText(6, COrvMessageText::ExpandInserts(ModuleString(123, 99), {ModuleString(120, 99), labels.second}));
    SetHeaderText(7, ModuleString(121, 99));
    SetHeaderText(8, ModuleString(122, 99));
    // A title wider than the satellite's width widens its column rather than being cut.
    for (int col = 2; col < kColumns; ++col) SetColWidth(col, std::max(GetColumnWidth(col), HeaderTextWidth(col)));
    StretchLastColumn();
    if (!redraw) return;
    LockUpdate(false);
    Redraw();
}

int CDailyDiaryGridWnd::GetColumnWidth(int col) const
{
    if (col < 1 || col > kColumns) return 0;
    const std::string text = ModuleString(kFirstWidth + static_cast<std::uint32_t>(col - 1), 64);
    int width = 0;
    std::from_chars(text.data(), text.data() + text.size(), width);
    return width;
}

void CDailyDiaryGridWnd::GetStyleRowCol(long row, int col, platform::grid::CellStyle& style)
{
    CDailyDiaryMeasGridWnd::GetStyleRowCol(row, col, style);
    // A text of several lines (the doses) shows them all; on paper a line
    // wider than its column wraps too. One line is fitted without measuring.
    if (row > 0 && col > 0 && !style.value.empty())
        style.multiLine = style.value.find('\n') != std::string::npos || (wrapTexts_ && NeedsWrapping(style.value, col));
}

void CDailyDiaryGridWnd::SetWrapTexts(bool on)
{
    wrapTexts_ = on;
    // On screen the rows shown are fitted as they come into view; on paper
    // every row is fitted before printing.
    SetFitShownRows(!on);
    textWidths_.clear();
}

bool CDailyDiaryGridWnd::NeedsWrapping(const std::string& text, int col)
{
    // The text's insets in its cell, and room for the printer's font being
    // a little wider than the screen's it is measured with.
    constexpr int kInsets = 5, kPrinterRoom = 3;
    auto known = textWidths_.find(text);
    if (known == textWidths_.end()) {
        if (!measuring_) {
            measuring_ = std::make_unique<platform::gdi::CDC>();
            measuring_->CreateIC(platform::gdi::ScreenDeviceCaps());
        }
        const platform::gdi::HFONT before = measuring_->SelectObject(GetStandardFont());
        known = textWidths_.emplace(text, static_cast<int>(measuring_->GetTextExtent(text).cx)).first;
        measuring_->SelectObject(before);
    }
    return known->second + kInsets + kPrinterRoom > GetColWidth(col);
}

void CDailyDiaryGridWnd::FitRowHeights(long first, long last)
{
    struct Fitting {
        explicit Fitting(CDailyDiaryGridWnd& grid) : grid_(grid) { grid_.fitting_ = true, grid_.dayRow_ = 0; }
        ~Fitting() { grid_.fitting_ = false; }
        CDailyDiaryGridWnd& grid_;
    } fitting(*this);
    CDailyDiaryMeasGridWnd::FitRowHeights(first, last);
}

std::string CDailyDiaryGridWnd::GetDateText(long row)
{
    CFormatOrvData& format = model_->Formatter();
    const double day = std::floor(Record().DateTime);
    const _E_DAY_OF_WEEK weekday = static_cast<_E_DAY_OF_WEEK>(Record().DayOfWeek);
    // The first row of a printed page, and the first row read on screen
    // (at the end of the rows, one the larger part of which shows under the
    // header), carry their date even when the row before them (on the page
    // before, or scrolled out of view) is of the same day.
    const long opening = PrintedPageFirstRow() ? PrintedPageFirstRow() : (fitting_ ? 0 : FirstShownRow());
    if (row > 1 && row != opening) {
        double before = day_;
        if (!fitting_ || dayRow_ != row - 1) {
            MoveToRow(row - 1);
            before = std::floor(Record().DateTime);
            MoveToRow(row);
        }
        if (fitting_) dayRow_ = row, day_ = day;
        // The same day is written the same; only another day's date is written to compare.
        if (before == day || format.FormatDate(before) == format.FormatDate(day)) return {};
    }
    if (fitting_) dayRow_ = row, day_ = day;
    return COrvMessageText::ExpandInserts(ModuleString(kDateFormat, 32),
                                          {model_->GetDayAbbrev(weekday), format.FormatDate(Record().DateTime)});
}

std::string CDailyDiaryGridWnd::GetCellText(long row, int col)
{
    if (!model_) return {};
    CFormatOrvData& format = model_->Formatter();
    const MetaPatient::CDiaryDataRs& r = Record();
    switch (col) {
    case 1: return GetDateText(row);
    case 2: return format.FormatTime(r.DateTime);
    case 3: return format.FormatTimeBlock(r.MealTag);
    case 4: return format.FormatBG(r.BgValue, static_cast<VELORVIADATALib::_E_METER_RANGE>(r.MeterRange));
    case 5: {
        CFormatOrvData::S_DD_INSULIN_INFO insulin{};
        for (int i = 0; i < 3; ++i) {
            insulin.dDose[i] = r.Dose[i];
            insulin.eInsulin[i] = static_cast<VELORVIADATALib::_E_INSULIN>(r.Insulin[i]);
        }
        // One dose a line: the row is as tall as its lines.
        return format.FormatInsulin(insulin);
    }
    case 6:
        try {
            return format.FormatCarbohydrates(r.CarbValue, true);
        } catch (const platform::com::ComError&) {
            return {};
        }
    case 7: return format.FormatExercise(r.Exercise, r.ExerMinutes);
    case 8:
        try {
            CFormatOrvData::S_DD_EVENTS_AND_MISC events{};
            for (int i = 0; i < 4; ++i) events.eEvent[i] = static_cast<VELORVIADATALib::_E_EVENT>(r.Event[i]);
            events.nMeterFlags = static_cast<std::int32_t>(r.MeterFlags);
            events.eControl = r.Control;
            return format.FormatEvents(events);
        } catch (const platform::com::ComError&) {
            return {};
        }
    default: return {};
    }
}
