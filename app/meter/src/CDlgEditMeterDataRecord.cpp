/*
 * Shows one blood glucose, pump or parameter record as rows of label and value, and lets the user
 * change its date and time. A setter copies the record and sets recordType_, which later decides
 * what FillInfo writes and which date SetEdits loads. OnInitDialog needs the formatter, fills the
 * texts, builds the grid over them and then loads the edit controls. OnOK checks both controls and
 * writes the new time to result_ only; the copied record is not changed.
 */
#include "app/meter/CDlgEditMeterDataRecord.h"

#include "app/meter/DialogControls.h"
#include "app/shell/grids/CGridWnd.h"
#include "VelUtilities/CDlgOrvValidate.h"
#include "VelUtilities/CFormatOrvData.h"
#include "VelUtilities/COrvMessageText.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/PelControls.h"
#include "platform/com/ComError.h"
#include "platform/com/DispatchBinding.h"
#include "platform/com/Variant.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

using namespace VELMETAPATIENTLib;
using platform::com::Variant;
namespace DEdit = PelControlsLib::PelDEditDisp;

namespace {

// The information grid: labels and values, the values' line breaks kept.
class InfoGrid : public CGridWnd {
public:
    // The grid keeps pointers, not copies, and reads through them whenever a cell's style is asked
    // for. Both arrays must hold kInfoRows strings and stay in place as long as the grid can ask.
    InfoGrid(QWidget* parent, const std::string* labels, const std::string* values)
        : CGridWnd(parent), labels_(labels), values_(values)
    {
    }

protected:
    void GetStyleRowCol(long row, int col, platform::grid::CellStyle& style) override
    {
        // The base fills the style first, so the settings below win over its defaults.
        CGridWnd::GetStyleRowCol(row, col, style);
        // Rows and columns of data count from 1, with 0 for the headers, so row 1 reads index 0 of
        // the array. Headers keep the base's style.
        if (row < 1 || row > CDlgEditMeterDataRecord::kInfoRows || col < 1) return;
        style.value = (col == 1 ? labels_ : values_)[row - 1];
        style.multiLine = true;
        style.ellipsis = false;
    }

private:
    const std::string* labels_;
    const std::string* values_;
};

// Reads one number from an edit control. A value that cannot be turned into a 32-bit integer reads
// as 0, so callers get no sign of the failure; the result is cut to 16 bits.
short Field(const platform::ui::ControlSite* site, DISPID member)
{
    Variant value = site->Driver().Get(member);
    Variant number;
    if (FAILED(platform::com::CoerceTo(VT_I4, value, number))) return 0;
    return static_cast<short>(number.lVal);
}

void PutField(platform::ui::ControlSite* site, DISPID member, int value)
{
    // The cast decides the variant's type: the control is given a 16-bit integer, not an int.
    site->Driver().Put(member, Variant(static_cast<SHORT>(value)));
}

} // namespace

CDlgEditMeterDataRecord::CDlgEditMeterDataRecord(S_APP_CONTEXT* context, QWidget* parent)
    : CDlgAppBase(context, IDD, parent)
{
}

CDlgEditMeterDataRecord::~CDlgEditMeterDataRecord() = default;

// Each of the three setters overwrites recordType_, so the last one called before DoModal decides
// which record is shown.
void CDlgEditMeterDataRecord::SetBGRecord(const _S_DIARY_DATA& record)
{
    bg_ = record;
    recordType_ = 1;
}

void CDlgEditMeterDataRecord::SetPumpRecord(const _S_PUMP_DATA& record)
{
    pump_ = record;
    recordType_ = 2;
}

void CDlgEditMeterDataRecord::SetParamRecord(const _S_PARAM_DATA& record)
{
    param_ = record;
    recordType_ = 3;
}

std::string CDlgEditMeterDataRecord::ProgramString(std::uint32_t id) const
{
    return meter_dialogs::ProgramString(m_pAppContext, id);
}

// Rows count from 1, as in the grid. A row outside 1 to kInfoRows gives an empty string instead of
// reading past the array.
std::string CDlgEditMeterDataRecord::InfoText(long row) const
{
    return row >= 1 && row <= kInfoRows ? values_[row - 1] : std::string();
}

// A COM error while the dialog is being built ends as IDCANCEL, so the caller cannot tell it from
// a user's cancel. Exceptions of other types pass through.
int CDlgEditMeterDataRecord::DoModal()
{
    try {
        if (!OnInitDialog()) return platform::ui::IDCANCEL;
    } catch (const platform::com::ComError&) {
        return platform::ui::IDCANCEL;
    }
    return platform::ui::RunModal(*this);
}

bool CDlgEditMeterDataRecord::OnInitDialog()
{
    using namespace meter_dialogs;
    // Tested before anything else because FillInfo dereferences the formatter without a test of
    // its own.
    if (!formatter_) platform::com::ThrowComError(E_POINTER, "the edit dialog has no formatter");
    // The controls are built and filled once per dialog object, so showing another record takes a
    // new object.
    if (grid_) return true;
    setWindowTitle(QString::fromStdString(DialogText(IDD)));
    // The grid reads these arrays, so they are filled before it is made and before its rows are
    // fitted to the text.
    FillInfo();

    auto* grid = new InfoGrid(this, labels_, values_);
    grid->setObjectName(QString::number(IDC_INFO_GRID));
    grid->SetDlgCtrlID(IDC_INFO_GRID);
    grid->SetupGrid();
    // Updates stay locked until the edits are loaded, so the many setup calls below do not each
    // redraw the grid.
    grid->LockUpdate(true);
    grid->ClearSelection(false);
    grid->SetSelectionMode(0);
    grid->SetPalette(m_pAppContext->hPalette);
    const COLORREF scheme = COrvScheme::GetPalRGBColor(COrvScheme::CLR_DLG_GRID_LINES);
    for (int item : {CGridWnd::ROW_HEADER, CGridWnd::COL_HEADER, CGridWnd::GRID_LINES}) grid->SetColor(item, scheme);
    grid->SetColCount(2);
    grid->SetRowCount(kInfoRows);
    // The column widths come from one program string, split at any of the separator characters.
    // With separators ";" and widths "120;200", the first pass reads 120 from positions 0 to 3,
    // and the second skips the ";" and reads 200 up to the end of the string. With "120" alone,
    // the second search starts at npos, finds nothing and leaves column 2 at its present width.
    std::string separators = ProgramString(IDS_SEPARATORS);
    const std::string widths = ProgramString(IDS_COLUMN_WIDTHS);
    std::size_t at = 0;
    for (int col = 1; col <= 2; ++col) {
        at = widths.find_first_not_of(separators, at);
        if (at == std::string::npos) break;
        const std::size_t end = widths.find_first_of(separators, at);
        grid->SetColWidth(col, std::atoi(widths.substr(at, end - at).c_str()));
        at = end;
    }
    grid->SetHeaderText(1, ProgramString(IDS_LABEL_HEADER));
    grid->SetHeaderText(2, ProgramString(IDS_VALUE_HEADER));
    // Taken from the widths just set, so it has to follow the loop; the sum leaves room for the
    // scroll host beside both columns.
    grid->setMinimumSize(grid->GetColWidth(1) + grid->GetColWidth(2) + CGridWnd::kScrollHostWidth + 2, 180);
    grid_ = grid;

    auto* date = Host(*this, IDC_DATE, PelControlsLib::CLSID_PelDEdit, QSize(120, 22));
    auto* time = Host(*this, IDC_TIME, PelControlsLib::CLSID_PelDEdit, QSize(100, 22));
    if (!date || !time) return false;
    // Both edits are the same kind of control; this format type is the one setting here that makes
    // the second differ from the first.
    time->Driver().Put(DEdit::FormatType, Variant(static_cast<SHORT>(1)));
    auto* dateLabel = Label(*this, IDC_DATE_LABEL, DialogText(IDC_DATE_LABEL), QSize(60, 20));
    auto* timeLabel = Label(*this, IDC_TIME_LABEL, DialogText(IDC_TIME_LABEL), QSize(60, 20));
    auto* ok = Button(*this, IDC_OK, [this] { OnOK(); });
    auto* cancel = Button(*this, IDC_CANCEL, [this] { done(platform::ui::IDCANCEL); });
    auto* help = Button(*this, IDC_HELP, [this] { DisplayHelp(0); });
    if (!dateLabel || !timeLabel || !ok || !cancel || !help) return false;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(grid, 1);
    auto* edits = new QGridLayout;
    edits->addWidget(dateLabel, 0, 0);
    edits->addWidget(date, 0, 1);
    edits->addWidget(timeLabel, 1, 0);
    edits->addWidget(time, 1, 1);
    // The empty third column takes the spare width, which keeps the labels and edits together at
    // the left.
    edits->setColumnStretch(2, 1);
    layout->addLayout(edits);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QWidget* button : {static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel), static_cast<QWidget*>(help)})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    // SetEdits looks the two controls up by id and uses them without a null test, so it must come
    // after both have been hosted.
    SetEdits();
    grid->LockUpdate(false);
    // Values can run over several lines, so the row heights are fitted once the texts and column
    // widths are final.
    grid->FitRowHeights(1, kInfoRows);
    grid->Redraw();
    return true;
}

// Fills the label and value arrays that the grid draws from. A BG record can fill each value row;
// pump and parameter records use only the events row, index 5.
void CDlgEditMeterDataRecord::FillInfo()
{
    CFormatOrvData& format = *formatter_;
    CFormatOrvData::S_DD_UNIT_LABELS units;
    format.GetUnitLabels(units);
    labels_[0] = ProgramString(IDS_BG);
    labels_[1] = ProgramString(IDS_TIME_BLOCK);
    labels_[2] = ProgramString(IDS_INSULIN);
    // A BG record has its own wording for the carbohydrate label; both wordings take the
    // carbohydrate unit as their insert.
    labels_[3] = COrvMessageText::ExpandInserts(ProgramString(recordType_ == 1 ? IDS_BG_CARBS : IDS_CARBS),
                                                {units.carbUnit});
    labels_[4] = ProgramString(IDS_EXERCISE);
    labels_[5] = ProgramString(IDS_EVENTS);
    // The branches below write only the rows they have data for, so the others must start empty.
    for (std::string& value : values_) value.clear();
    const std::string valueUnit = ProgramString(IDS_VALUE_UNIT);
    if (recordType_ == 1) {
        const std::string bg = format.FormatBG(bg_.bGValue, bg_.eMeterRange);
        // An empty number leaves the row blank; without the test the unit would stand there alone.
        // The carbohydrate row follows the same rule.
        if (!bg.empty()) values_[0] = COrvMessageText::ExpandInserts(valueUnit, {bg, units.bgUnit});
        values_[1] = format.FormatTimeBlock(bg_.eMealTag);
        CFormatOrvData::S_DD_INSULIN_INFO insulin{};
        // The record's three dose slots are copied one for one into the formatter's own structure,
        // dose and insulin type at the same index.
        for (int i = 0; i < 3; ++i) {
            insulin.dDose[i] = bg_.insDoses[i].dDose;
            insulin.eInsulin[i] = bg_.insDoses[i].eInsulin;
        }
        values_[2] = format.FormatInsulin(insulin);
        const std::string carbs = format.FormatCarbohydrates(bg_.dCarbValue, true);
        if (!carbs.empty()) values_[3] = COrvMessageText::ExpandInserts(valueUnit, {carbs, units.carbUnit});
        values_[4] = format.FormatExercise(bg_.eExercise, bg_.nExerMinutes);
        // The four event slots, the meter's flags and the control mark are merged by the formatter
        // into one text for the events row.
        values_[5] = format.FormatEvents({{bg_.eEvents[0], bg_.eEvents[1], bg_.eEvents[2], bg_.eEvents[3]},
                                          static_cast<std::int32_t>(bg_.dwMeterFlags),
                                          static_cast<std::int32_t>(bg_.eControl)});
    } else if (recordType_ == 2) {
        // A basal or wave record passes its flow rate and duration, a bolus its dose. Other kinds
        // of pump data leave the row blank.
        switch (pump_.ePumpData) {
        case PUMP_BOLUS: values_[5] = format.FormatPumpBolus(pump_.dDose, pump_.eInsulin); break;
        case PUMP_TEMP_BASAL:
            values_[5] = format.FormatPumpBasal(pump_.dFlowRate, pump_.eInsulin, pump_.dtDuration);
            break;
        case PUMP_SQ_WAVE_BOLUS:
            values_[5] = format.FormatPumpWave(pump_.dFlowRate, pump_.eInsulin, pump_.dtDuration);
            break;
        default: break;
        }
    } else if (recordType_ == 3) {
        // The text starts from the meter's flags, with no events and 0 for the control mark. A
        // ketone or HbA1c value is then added as a further list item; a parameter of another
        // category shows the flags' text alone.
        std::string text = format.FormatEvents({{}, static_cast<std::int32_t>(param_.dwMeterFlags), 0});
        if (param_.eMeasCategory == VELORVIADATALib::PARAM_KETONES)
            text = format.FormatEventsAddListItem(text, format.FormatKetones(param_.dValue));
        else if (param_.eMeasCategory == VELORVIADATALib::PARAM_HBA1C)
            text = format.FormatEventsAddListItem(text, format.FormatHbA1c(param_.dValue));
        values_[5] = text;
    }
}

void CDlgEditMeterDataRecord::SetEdits()
{
    using meter_dialogs::Find;
    // Any recordType_ other than 1 or 2 reads the parameter record, so a setter must have run
    // before.
    const DATE value = recordType_ == 1 ? bg_.dtDateTime : recordType_ == 2 ? pump_.dtDateTime : param_.dtDateTime;
    const COleDateTime when(value);
    // A DATE holds days in its whole part and the time of day in its fraction. 45000.75 gives day
    // 45000 and leaves 0.75, which is 18:00, so both edits are filled; 45000.0 in a BG record
    // fills the date only.
    const double day = std::floor(value);
    // A BG record leaves out a date of 0 and a time of exactly midnight;
    // pump and parameter records always show both.
    const bool always = recordType_ != 1;
    if (always || day > 0) {
        platform::ui::ControlSite* date = Find(*this, IDC_DATE);
        PutField(date, DEdit::Year, when.GetYear());
        PutField(date, DEdit::Month, when.GetMonth());
        PutField(date, DEdit::Day, when.GetDay());
    }
    if (always || value - day > 0) {
        platform::ui::ControlSite* time = Find(*this, IDC_TIME);
        // Only hour and minute are written. OnOK reads the seconds back from the control, so they
        // do not come from the record.
        PutField(time, DEdit::Hour, when.GetHour());
        PutField(time, DEdit::Minute, when.GetMinute());
    }
}

// Tells whether an edit control holds something OnOK may accept. The same test serves the date and
// the time control, reading year, month and day from either one.
bool CDlgEditMeterDataRecord::EditValid(int id) const
{
    const platform::ui::ControlSite* site = meter_dialogs::Find(*this, id);
    if (!site) return false;
    const Variant valid = site->Driver().Call(DEdit::IsValid, {});
    // Only a 32-bit integer other than 0 counts as a yes; a result of another type is treated as
    // invalid input.
    if (valid.vt != VT_I4 || valid.lVal == 0) return false;
    const int year = Field(site, DEdit::Year), month = Field(site, DEdit::Month), day = Field(site, DEdit::Day);
    // Fields that make no date count as day 0, which is allowed.
    const COleDateTime date(year, month, day, 0, 0, 0);
    // DATE 0 is 30 December 1899, so 29 December 1899, which is -1, is refused, while 1 January
    // 1900, which is 2, passes.
    return !date.IsValid() || DATE(date) >= 0;
}

void CDlgEditMeterDataRecord::OnOK()
{
    // The date is tested before the time and only the first bad field is reported. That field gets
    // the focus and the dialog stays open with result_ untouched, so the user can correct it and
    // press OK again.
    for (auto [id, message] : {std::pair{int(IDC_DATE), MSG_INVALID_DATE}, std::pair{int(IDC_TIME), MSG_INVALID_TIME}}) {
        if (EditValid(id)) continue;
        CDlgOrvValidate(this).DoModal(message, false);
        if (platform::ui::ControlSite* site = meter_dialogs::Find(*this, id)) site->setFocus();
        return;
    }
    const platform::ui::ControlSite* date = meter_dialogs::Find(*this, IDC_DATE);
    const platform::ui::ControlSite* time = meter_dialogs::Find(*this, IDC_TIME);
    // Date parts come from the date control and time parts from the time control; what the two
    // hold beyond that is not used.
    result_.SetDateTime(Field(date, DEdit::Year), Field(date, DEdit::Month), Field(date, DEdit::Day),
                        Field(time, DEdit::Hour), Field(time, DEdit::Minute), Field(time, DEdit::Second));
    done(platform::ui::IDOK);
}
