#include "common/grids/CDailyDiaryMeasGridWnd.h"

#include "VelUtilities/COrvScheme.h"
#include "platform/com/ComError.h"
#include "platform/db/DbError.h"
#include "platform/db/DbInterfaces.h"
#include "platform/db/Recordset.h"

#include <algorithm>

CDailyDiaryMeasGridWnd::CDailyDiaryMeasGridWnd(QWidget* parent) : CGridWnd(parent), binding_(record_.Binding()) {}

CDailyDiaryMeasGridWnd::~CDailyDiaryMeasGridWnd()
{
    // The set must not fill a buffer that is going away.
    if (const auto& set = GetRecordset()) set->unbind();
}

void CDailyDiaryMeasGridWnd::SetupGrid()
{
    CGridWnd::SetupGrid();
    LockUpdate(true);
    SetSelectionMode(2);
    SetColor(ROW_HEADER, COrvScheme::GetPalRGBColor(COrvScheme::CLR_DIALOG_BACK));
    SetColor(COL_HEADER, COrvScheme::GetPalRGBColor(COrvScheme::CLR_GRID_COLUMN_HEADER));
    SetColor(GRID_LINES, COrvScheme::GetPalRGBColor(COrvScheme::CLR_DIALOG_BACK));
    platform::gdi::LOGFONT font;
    COrvScheme::CreateLogFont(font, nullptr, COrvScheme::FNT_DIARY_GRID, 0, 400, false, false, false, 0, 0, 0);
    SetStandardFont(font);
    SetStretchLastColumn(true);
    LockUpdate(false);
    StretchLastColumn();
    Redraw();
}

HRESULT CDailyDiaryMeasGridWnd::SetRecordset(IUnknown* recordset, long selectRecord, long topRecord)
{
    if (!recordset) platform::com::ThrowComError(E_POINTER, "no record set to show");
    if (const auto& old = GetRecordset()) old->unbind();
    GridWnd::SetRecordset(nullptr);
    std::shared_ptr<platform::db::Recordset> set = platform::db::recordsetOf(recordset);
    if (!set) return E_NOINTERFACE;
    try {
        set->bind(binding_);
    } catch (const platform::db::DbError& e) {
        return e.code();
    }

    LockUpdate(true);
    GridWnd::SetRecordset(set);
    ClearSelection(false);
    const long rows = GetRowCount();
    if (rows > 0) {
        long selected = selectRecord + 1;
        long top = topRecord + 1;
        if (selected > rows) selected = top = rows;
        if (selected >= 1 && top >= 1 && top <= rows) {
            SetTopRow(top);
            const long lastVisible = GridWnd::FillPage();
            if (selected < GetTopRow() || selected > lastVisible) SetTopRow(selected);
        } else {
            SetTopRow(1);
            selected = 1;
        }
        GridWnd::SelectRow(selected);
        SetCurrentCell(selected, 1);
    }
    LockUpdate(false);
    FillPage();
    if (fitShownRows_) FitShownRows();
    Redraw();
    return S_OK;
}

void CDailyDiaryMeasGridWnd::FitShownRows()
{
    if (fittingShownRows_ || GetRowCount() == 0) return;
    fittingShownRows_ = true;
    const long top = GetTopRow();
    FitRowHeights(top, top + GetRowsPerPage(false));
    fittingShownRows_ = false;
}

void CDailyDiaryMeasGridWnd::OnScrollChanged()
{
    CGridWnd::OnScrollChanged();
    // The rows coming into view get heights fitted to their texts.
    if (fitShownRows_) FitShownRows();
}

void CDailyDiaryMeasGridWnd::GetSelectedRecords(std::vector<long>& records) const
{
    records.clear();
    if (!GetRecordset()) return;
    for (const long row : GetSelectedRows()) records.push_back(row - 1);
}

void CDailyDiaryMeasGridWnd::SelectRecord(long record)
{
    const long row = record + 1;
    if (row < 1 || row > GetRowCount()) return;
    LockUpdate(true);
    if (row < GetTopRow() || row >= GetTopRow() + GetRowsPerPage(true)) {
        SetTopRow(row);
        FillPage();
    }
    ClearSelection(false);
    GridWnd::SelectRow(row);
    LockUpdate(false);
    Redraw();
}

void CDailyDiaryMeasGridWnd::GetStyleRowCol(long row, int col, platform::grid::CellStyle& style)
{
    CGridWnd::GetStyleRowCol(row, col, style);
    if (row < 1 || col < 1) return;
    if (MoveToRow(row)) style.value = GetCellText(row, col);
    if (row % 2 == 0 && !IsRowSelected(row)) style.interior = COrvScheme::GetPalRGBColor(COrvScheme::CLR_GRID_CELL_BACK);
}
