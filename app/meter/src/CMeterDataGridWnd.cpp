/*
 * Shows a meter's blood glucose, pump and parameter records as one grid, with the rows of the
 * three record sets stacked in that order. LoadRecordsets binds the sets, takes their counts and
 * collects the rows flagged invalid; from then on the counts alone decide which set a row belongs
 * to. Painting runs through GetStyleRowCol to GetCellText, which moves the matching set to the
 * row's record and formats the fields found in the bound record. Those records are shared by
 * painting and the Read methods, so they hold a row's data only directly after MoveTo. SetupGrid
 * supplies the columns and the unit interfaces that ConvertFromStandard needs.
 */
#include "app/meter/CMeterDataGridWnd.h"

#include "app/meter/CWndMeterGridRecStatus.h"
#include "app/meter/DialogControls.h"
#include "VelUtilities/CFormatOrvData.h"
#include "VelUtilities/COrvMessageText.h"
#include "VelUtilities/COrvScheme.h"
#include "common/errorlog/ErrorLog.h"
#include "VelUtilities/ILocale.h"
#include "platform/com/Activation.h"
#include "platform/com/ComError.h"
#include "platform/db/DbError.h"
#include "platform/db/DbInterfaces.h"
#include "platform/db/Recordset.h"

#include <algorithm>
#include <cstdlib>

using namespace VELMETAPATIENTLib;
using platform::grid::CellAlign;
using platform::grid::CellStyle;

namespace {

// The numbers of `text` between any of the separator characters, as atoi reads them.
std::vector<int> Numbers(const std::string& text, const std::string& separators)
{
    // A run of separators counts as one: with the separators ",;" the text "10,,20;30" gives 10,
    // 20 and 30. A piece that does not start with a number gives 0, as atoi does.
    std::vector<int> numbers;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(separators, at)) != std::string::npos) {
        const std::size_t end = text.find_first_of(separators, at);
        numbers.push_back(std::atoi(text.substr(at, end - at).c_str()));
        // After the last piece this is npos, from which the next search finds nothing, so the loop
        // ends.
        at = end;
    }
    return numbers;
}

// Binds `set` (a record-set object) to `binding`; the failure's code, else S_OK.
HRESULT Bind(IUnknown* object, platform::db::RecordBinding& binding, std::shared_ptr<platform::db::Recordset>& set)
{
    // A null object is thrown as an error, while an object that is no record set or cannot be
    // bound comes back as a code, which lets LoadRecordsets undo a partial load.
    if (!object) platform::com::ThrowComError(E_POINTER, "no record set to show");
    std::shared_ptr<platform::db::Recordset> bound = platform::db::recordsetOf(object);
    if (!bound) return E_NOINTERFACE;
    try {
        bound->bind(binding);
    } catch (const platform::db::DbError& e) {
        return e.code();
    }
    // Assigned only after the bind succeeded, so a set held here is a bound one and Release may
    // unbind it.
    set = std::move(bound);
    return S_OK;
}

void Release(std::shared_ptr<platform::db::Recordset>& set)
{
    // The set is shared and may outlive this pointer; dropping the pointer alone would leave the
    // set bound to a record of this grid.
    if (set) set->unbind();
    set.reset();
}

// One matching bit of the mask is enough to make a record invalid.
bool Invalid(std::uint32_t flags) { return (flags & CMeterDataGridWnd::kInvalidFlags) != 0; }

} // namespace

CMeterDataGridWnd::CMeterDataGridWnd(S_APP_CONTEXT* context, QWidget* parent)
    : CDailyDiaryMeasGridWnd(parent),
      context_(context),
      pumpBinding_(pumpRecord_.Binding()),
      paramBinding_(paramRecord_.Binding())
{
    SetFitShownRows(true);
}

CMeterDataGridWnd::~CMeterDataGridWnd()
{
    // Unbound while the bindings and the records behind them still exist.
    Release(pumpSet_);
    Release(paramSet_);
}

std::string CMeterDataGridWnd::ProgramString(std::uint32_t id) const { return meter_dialogs::ProgramString(context_, id); }

CFormatOrvData& CMeterDataGridWnd::Formatter() const
{
    // The formatter is optional until a text needs it: SetupGrid tests the pointer itself and goes
    // on without one, while a cell that needs formatting fails here.
    if (!formatter_) platform::com::ThrowComError(E_POINTER, "the meter data grid has no formatter");
    return *formatter_;
}

void CMeterDataGridWnd::SetupGrid()
{
    // The base goes first, so that the columns, headers and colours set below are the ones that
    // stay.
    CDailyDiaryMeasGridWnd::SetupGrid();
    platform::com::ComPtr<IUnknown> measurement;
    platform::com::CheckHr(measurement.CreateInstance(VELORVIADATALib::CLSID_CoMeasurement, nullptr,
                                                      CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER));
    platform::com::CheckHr(OleRun(measurement.Get()));
    if (context_) {
        platform::com::ComPtr<ILocale> locale;
        platform::com::CheckHr(measurement.As(locale));
        // Detach gives up the pointer's own reference, so the local ComPtr no longer releases the
        // locale when it goes out of scope.
        context_->ApplyLocale(locale.Detach());
    }
    units_.Reset();
    unitConv_.Reset();
    // A measurement object without the unit interfaces leaves conversions to fail later.
    for (HRESULT hr : {measurement.As(units_), measurement.As(unitConv_)})
        if (FAILED(hr) && hr != E_NOINTERFACE) platform::com::ThrowComError(hr, "the measurement object failed");
    CFormatOrvData::S_DD_UNIT_LABELS units;
    // Without a formatter the labels keep their initial values and the two headers with a unit are
    // still built.
    if (formatter_) formatter_->GetUnitLabels(units);
    LockUpdate(true);
    SetColCount(kColumns);
    const std::vector<int> widths = Numbers(ProgramString(IDS_COLUMN_WIDTHS), ProgramString(IDS_SEPARATORS));
    for (int col = 1; col <= kColumns; ++col) {
        // Column 1 uses the first width. A list shorter than the columns is allowed: with six
        // widths, columns 1 to 6 are set and the later ones keep the width they have.
        if (static_cast<std::size_t>(col) <= widths.size()) SetColWidth(col, widths[static_cast<std::size_t>(col - 1)]);
        // The header strings must have consecutive ids in column order: column 3 reads
        // IDS_FIRST_HEADER + 2.
        const std::uint32_t id = IDS_FIRST_HEADER + static_cast<std::uint32_t>(col - 1);
        std::string header = ProgramString(id);
        if (id == IDS_BG_HEADER) header = COrvMessageText::ExpandInserts(header, {units.bgUnit});
        if (id == IDS_CARB_HEADER) header = COrvMessageText::ExpandInserts(header, {units.carbUnit});
        SetHeaderText(col, header);
    }
    SetColumnPainter(1, std::make_shared<CWndMeterGridRecStatus>(context_ ? context_->hResources : nullptr));
    SetColor(GRID_LINES, COrvScheme::GetPalRGBColor(COrvScheme::CLR_DLG_GRID_LINES));
    SetSelectionMode(2);
    LockUpdate(false);
    StretchLastColumn();
    Redraw();
}

// Needs the interfaces fetched by SetupGrid and throws without them. The display unit is asked for
// on each call rather than kept, so the result follows what the measurement object answers at that
// moment.
double CMeterDataGridWnd::ConvertFromStandard(VELORVIADATALib::_E_MEAS_PARAM param, double value)
{
    if (!units_ || !unitConv_) platform::com::ThrowComError(E_POINTER, "the grid has no measurement object");
    VELORVIADATALib::_E_UNIT_OF_MEAS unit{};
    platform::com::CheckHr(units_->GetDisplayUnit(param, &unit));
    double converted = 0;
    platform::com::CheckHr(unitConv_->FromStandard(param, value, unit, &converted));
    return converted;
}

// Leaves an empty grid that can be loaded again. With the three counts at 0, GetRecordType answers
// RST_NONE for every row, so a cell asked for afterwards touches no record set.
void CMeterDataGridWnd::Unload()
{
    Release(pumpSet_);
    Release(paramSet_);
    // The base holds the diary set, so it is unbound through the base's pointer before that
    // pointer is cleared.
    if (const auto& bg = GetRecordset()) bg->unbind();
    GridWnd::SetRecordset(nullptr);
    nParam_ = nPump_ = nBG_ = 0;
    invalidRows_.clear();
    SetRowCount(0);
}

HRESULT CMeterDataGridWnd::LoadRecordsets(IUnknown* bg, IUnknown* pump, IUnknown* param, long selectRow, long)
{
    // Checked before Unload, so a call with a missing set throws and leaves the present contents
    // shown.
    if (!bg || !pump || !param) platform::com::ThrowComError(E_POINTER, "no record set to show");
    Unload();
    // Each load may log one cell failure of its own.
    cellFailureLogged_ = false;
    // Each bind runs only if the one before succeeded, so hr holds the first failure.
    HRESULT hr = CDailyDiaryMeasGridWnd::SetRecordset(bg, 0, 0);
    if (SUCCEEDED(hr)) hr = Bind(pump, pumpBinding_, pumpSet_);
    if (SUCCEEDED(hr)) hr = Bind(param, paramBinding_, paramSet_);
    if (FAILED(hr)) {
        // A grid bound in part would map rows to the records of other sets.
        Unload();
        return hr;
    }
    // At this point the grid has only the rows the base made for the diary set. The count must be
    // taken before SetRowCount below enlarges the grid to all three sets.
    nBG_ = static_cast<std::uint32_t>(GetRowCount());
    nPump_ = static_cast<std::uint32_t>(pumpSet_->recordCount());
    nParam_ = static_cast<std::uint32_t>(paramSet_->recordCount());

    LockUpdate(true);
    ClearSelection(false);
    SetRowCount(static_cast<long>(nBG_ + nPump_ + nParam_));
    // Diary positions equal their rows. They are collected before the parameter rows, which lie
    // further down, so invalidRows_ is ascending without a sort; GetNextInvalidRow searches it on
    // that condition. Pump records are not examined.
    for (long position = 1; position <= static_cast<long>(nBG_); ++position)
        if (MoveToRow(position) && Invalid(Record().MeterFlags)) invalidRows_.push_back(position);
    // Moving the set fills paramRecord_, from which the flags are then read. With 10 diary and 4
    // pump rows, an invalid parameter record at position 2 is entered as row 16.
    for (long position = 1; position <= static_cast<long>(nParam_); ++position) {
        paramSet_->setAbsolutePosition(position);
        if (Invalid(paramRecord_.MeterFlags)) invalidRows_.push_back(RecordPositionToRow(RST_PARAM, position));
    }

    const long rows = GetRowCount();
    if (rows > 0) {
        long row = selectRow;
        // A selectRow of 0 leaves the choice to the grid: the first invalid row, or row 1 when
        // there is none.
        if (row == 0) row = invalidRows_.empty() ? 1 : invalidRows_.front();
        // Other values are forced into the grid: with 17 rows, 40 becomes 17 and -1 becomes 1. The
        // clamp needs at least one row, which the test above ensures.
        row = std::clamp(row, 1L, rows);
        CGridWnd::SelectRow(row);
        LockUpdate(false);
        SelectAndShowRow(row);
    } else {
        LockUpdate(false);
    }
    FitShownRows();
    Redraw();
    return S_OK;
}

void CMeterDataGridWnd::SelectAndShowRow(long row)
{
    // A row outside the grid is ignored, so the -1 that GetNextInvalidRow returns for "none" can
    // be passed here without effect.
    if (row < 1 || row > GetRowCount()) return;
    CGridWnd::SelectRow(row);
    SetCurrentCell(row, 1);
    FitShownRows();
    // Rows fitted to several lines can leave the row below the page: the
    // scroll into view moves on until it shows whole.
    ScrollRowIntoView(row);
}


// The counts mark the borders. With 10 diary, 4 pump and 3 parameter records, rows 1 to 10 are
// diary, 11 to 14 pump and 15 to 17 parameter; row 0, the header, and row 18 are RST_NONE.
CMeterDataGridWnd::E_RECORD_TYPE CMeterDataGridWnd::GetRecordType(long row) const
{
    if (row < 1) return RST_NONE;
    if (row <= static_cast<long>(nBG_)) return RST_DIARY;
    if (row <= static_cast<long>(nBG_ + nPump_)) return RST_PUMP;
    if (row <= static_cast<long>(nBG_ + nPump_ + nParam_)) return RST_PARAM;
    return RST_NONE;
}

// Positions count from 1 within their own set: with 10 diary and 4 pump records, row 12 is pump
// position 2 and row 16 parameter position 2. A row without a record gives -1.
long CMeterDataGridWnd::RowToRecordPosition(long row) const
{
    switch (GetRecordType(row)) {
    case RST_DIARY: return row;
    case RST_PUMP: return row - static_cast<long>(nBG_);
    case RST_PARAM: return row - static_cast<long>(nBG_ + nPump_);
    default: return -1;
    }
}

// The inverse of RowToRecordPosition. The position is not checked against the set's count, so the
// caller must pass one that exists; an unknown type gives row 0.
long CMeterDataGridWnd::RecordPositionToRow(E_RECORD_TYPE type, long position) const
{
    switch (type) {
    case RST_DIARY: return position;
    case RST_PUMP: return static_cast<long>(nBG_) + position;
    case RST_PARAM: return static_cast<long>(nBG_ + nPump_) + position;
    default: return 0;
    }
}

// Steps through the invalid rows in a circle. With invalid rows 3, 8 and 15, a selection at 8
// leads to 15 and one at 15 back to 3; without a selection the answer is 3. A single invalid row
// is returned even when it is already selected.
long CMeterDataGridWnd::GetNextInvalidRow() const
{
    if (invalidRows_.empty()) return -1;
    const auto& selected = GetSelectedRows();
    if (selected.empty() || invalidRows_.size() == 1) return invalidRows_.front();
    // upper_bound looks for a row strictly after the selected one, so repeated calls move on
    // instead of staying on the same row.
    const auto next = std::upper_bound(invalidRows_.begin(), invalidRows_.end(), selected.front());
    return next != invalidRows_.end() ? *next : invalidRows_.front();
}

// Brings the row's record into the bound record of its type and returns that type, which tells the
// caller which record to read. The records of the other two types keep what they last held. For a
// row without a record nothing moves.
CMeterDataGridWnd::E_RECORD_TYPE CMeterDataGridWnd::MoveTo(long row)
{
    const E_RECORD_TYPE type = GetRecordType(row);
    const long position = RowToRecordPosition(row);
    switch (type) {
    case RST_DIARY:
        if (!MoveToRow(position)) platform::com::ThrowComError(E_POINTER, "no BG record set");
        break;
    case RST_PUMP:
        if (!pumpSet_) platform::com::ThrowComError(E_POINTER, "no pump record set");
        pumpSet_->setAbsolutePosition(position);
        break;
    case RST_PARAM:
        if (!paramSet_) platform::com::ThrowComError(E_POINTER, "no parameter record set");
        paramSet_->setAbsolutePosition(position);
        break;
    default: break;
    }
    return type;
}

// Like the pump and parameter versions below, refuses a row of another type before moving any set.
// The caller gets a copy, because the next cell painted can move the set to another record.
void CMeterDataGridWnd::ReadBGRecord(long row, _S_DIARY_DATA* record)
{
    if (!record || GetRecordType(row) != RST_DIARY) platform::com::ThrowComError(E_INVALIDARG, "no BG row");
    MoveTo(row);
    *record = Record().Record();
}

void CMeterDataGridWnd::ReadPumpRecord(long row, _S_PUMP_DATA* record)
{
    if (!record || GetRecordType(row) != RST_PUMP) platform::com::ThrowComError(E_INVALIDARG, "no pump row");
    MoveTo(row);
    *record = pumpRecord_.Record();
}

void CMeterDataGridWnd::ReadParamRecord(long row, _S_PARAM_DATA* record)
{
    if (!record || GetRecordType(row) != RST_PARAM) platform::com::ThrowComError(E_INVALIDARG, "no parameter row");
    MoveTo(row);
    *record = paramRecord_.Record();
}

std::string CMeterDataGridWnd::DateTimeText(double dateTime)
{
    const std::string pattern = ProgramString(IDS_DATE_TIME);
    // A time of 0 stands for no date: the pattern is still expanded, with both inserts blank.
    if (dateTime == 0) return COrvMessageText::ExpandInserts(pattern, {"", ""});
    return COrvMessageText::ExpandInserts(pattern, {Formatter().FormatDate(dateTime), Formatter().FormatTime(dateTime)});
}

std::string CMeterDataGridWnd::ParamEventsText()
{
    // A parameter record has no events or control mark, so only its flags are handed to the events
    // formatter; a ketone or HbA1c value is then appended as a further item of the same list.
    const CFormatOrvData::S_DD_EVENTS_AND_MISC none{{}, static_cast<std::int32_t>(paramRecord_.MeterFlags), 0};
    std::string text = Formatter().FormatEvents(none);
    if (paramRecord_.MeasCategory == VELORVIADATALib::PARAM_KETONES)
        text = Formatter().FormatEventsAddListItem(text, Formatter().FormatKetones(paramRecord_.ParamValue));
    else if (paramRecord_.MeasCategory == VELORVIADATALib::PARAM_HBA1C)
        text = Formatter().FormatEventsAddListItem(text, Formatter().FormatHbA1c(paramRecord_.ParamValue));
    return text;
}

// A bolus is described by its dose, the other two kinds by flow rate and duration. An unknown kind
// gives an empty text.
std::string CMeterDataGridWnd::PumpText()
{
    const auto insulin = static_cast<VELORVIADATALib::_E_INSULIN>(pumpRecord_.Insulin);
    switch (pumpRecord_.PumpDataType) {
    case VELMETAPATIENTLib::PUMP_BOLUS: return Formatter().FormatPumpBolus(pumpRecord_.Dose, insulin);
    case VELMETAPATIENTLib::PUMP_TEMP_BASAL:
        return Formatter().FormatPumpBasal(pumpRecord_.FlowRate, insulin, pumpRecord_.Duration);
    case VELMETAPATIENTLib::PUMP_SQ_WAVE_BOLUS:
        return Formatter().FormatPumpWave(pumpRecord_.FlowRate, insulin, pumpRecord_.Duration);
    default: return {};
    }
}

std::string CMeterDataGridWnd::GetCellText(long row, int col)
{
    // Every cell moves the set again, since the grid may ask for cells in any order and the row
    // asked for last may have been another one.
    const E_RECORD_TYPE type = MoveTo(row);
    if (type == RST_NONE) return {};
    // Holds this row's data only when the type is RST_DIARY; for other rows it is a leftover of an
    // earlier move, so each read of it below comes after a test of the type.
    const auto& bg = Record();
    switch (col) {
    case 1:
        if (type == RST_DIARY) return Invalid(bg.MeterFlags) ? "!" : "";
        return type == RST_PARAM && Invalid(paramRecord_.MeterFlags) ? "!" : "";
    case 2:
        return DateTimeText(type == RST_DIARY ? bg.DateTime
                                              : type == RST_PUMP ? pumpRecord_.DateTime : paramRecord_.DateTime);
    case 8:
        // Pump and parameter rows have left by the time the diary events are formatted, so bg is
        // valid there.
        if (type == RST_PUMP) return PumpText();
        if (type == RST_PARAM) return ParamEventsText();
        return Formatter().FormatEvents({{static_cast<VELORVIADATALib::_E_EVENT>(bg.Event[0]),
                                          static_cast<VELORVIADATALib::_E_EVENT>(bg.Event[1]),
                                          static_cast<VELORVIADATALib::_E_EVENT>(bg.Event[2]),
                                          static_cast<VELORVIADATALib::_E_EVENT>(bg.Event[3])},
                                         static_cast<std::int32_t>(bg.MeterFlags),
                                         bg.Control});
    default: break;
    }
    // Columns 3 to 7 exist for diary records only and stay blank in pump and parameter rows.
    if (type != RST_DIARY) return {};
    switch (col) {
    case 3: return Formatter().FormatTimeBlock(bg.MealTag);
    case 4: return Formatter().FormatBG(bg.BgValue, static_cast<VELORVIADATALib::_E_METER_RANGE>(bg.MeterRange));
    case 5: {
        // The formatter's insulin block holds three dose lines.
        CFormatOrvData::S_DD_INSULIN_INFO insulin{};
        for (int i = 0; i < 3; ++i) {
            insulin.dDose[i] = bg.Dose[i];
            insulin.eInsulin[i] = static_cast<VELORVIADATALib::_E_INSULIN>(bg.Insulin[i]);
        }
        return Formatter().FormatInsulin(insulin);
    }
    case 6: return Formatter().FormatCarbohydrates(bg.CarbValue, true);
    case 7: return Formatter().FormatExercise(bg.Exercise, bg.ExerMinutes);
    default: return {};
    }
}

void CMeterDataGridWnd::GetStyleRowCol(long row, int col, CellStyle& style)
{
    // The diary base would move its own set for every row; the rows here
    // belong to three sets.
    CGridWnd::GetStyleRowCol(row, col, style);
    if (col == 1 && row == 0) style.align = CellAlign::Center;
    // The header row keeps the base's style, apart from the centred first column; the lines below
    // would otherwise look for a record in row 0.
    if (row < 1 || col < 1) return;
    if (col == 1) style.font = GetStandardFont(); // the printed "X" in the grid's font
    if (col == 3) style.align = CellAlign::Center;
    if (col == 4 || col == 6) style.align = CellAlign::Right;
    if (col == 5 || col == 8) style.multiLine = true;
    try {
        style.value = GetCellText(row, col);
    } catch (const std::exception& error) {
        // Nothing leaves a paint: the cell stays empty, the first failure of a load is logged.
        style.value.clear();
        // A failing set would fail again for every cell of every paint; the flag keeps that to one
        // log entry until LoadRecordsets clears it.
        if (!cellFailureLogged_) {
            cellFailureLogged_ = true;
            const auto* com = dynamic_cast<const platform::com::ComError*>(&error);
            const auto* db = dynamic_cast<const platform::db::DbError*>(&error);
            LogError(com ? com->Code() : db ? db->code() : E_FAIL, "CMeterDataGridWnd::GetCellText",
                     context_ ? context_->hErrorModule : nullptr);
        }
    }
    // Even rows are shaded. A selected row is left out and keeps the interior the base gave it.
    if (row % 2 == 0 && !IsRowSelected(row)) style.interior = COrvScheme::GetPalRGBColor(COrvScheme::CLR_GRID_CELL_BACK);
}
