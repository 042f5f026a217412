/*
 * Modal dialog in which the user edits a start and an end date. A caller sets the two dates with
 * SetDateRange, runs DoModal and reads them back with GetDateRange. DoModal builds the controls on
 * its first run and refills the edits from start_ and end_ on each run. OK validates both edits,
 * copies them back into the members and closes the dialog only when the end is not before the
 * start.
 */
#include "VelReport/CDlgSelectDateRange.h"

#include "ReportDialogTexts.h"
#include "VelReport/VelReport.h"
#include "VelUtilities/CDlgOrvValidate.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/CPelDEdit.h"
#include "VelUtilities/CPelPush.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/sys/COleDateTime.h"
#include "platform/sys/Clock.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"

#include <QLabel>

namespace {

platform::gdi::RECT Rect(int left, int top, int width, int height)
{
    // Callers think in width and height, while RECT stores right and bottom edges: left 112 with
    // width 140 gives right 252.
    return platform::gdi::RECT{left, top, left + width, top + height};
}

// The date of an edit at 00:00:00; 0 when its fields do not make a date.
DATE DateOf(const CPelDEdit& edit)
{
    // A field that cannot be converted to an integer becomes -1, which is no valid year, month or
    // day, so MakeDate gets a value it cannot turn into a date.
    const auto field = [](platform::com::Variant value) {
        return SUCCEEDED(value.ChangeType(VT_I4)) ? static_cast<int>(value.lVal) : -1;
    };
    return platform::sys::MakeDate(field(edit.GetYear()), field(edit.GetMonth()), field(edit.GetDay()));
}

// Writes only year, month and day, so a time of day in `date` is not shown; after OK the dates
// come back from DateOf at midnight.
void PutDate(const CPelDEdit& edit, DATE date)
{
    const COleDateTime day(date);
    edit.SetYear(platform::com::Variant(static_cast<LONG>(day.GetYear())));
    edit.SetMonth(platform::com::Variant(static_cast<LONG>(day.GetMonth())));
    edit.SetDay(platform::com::Variant(static_cast<LONG>(day.GetDay())));
}

} // namespace

CDlgSelectDateRange::CDlgSelectDateRange(QWidget* parent)
    : CDlgOrvBase(COrvScheme::GetPalette(), VelReport::GetLocale(), IDD, parent, 0, HF_APPLICATION),
      start_(platform::sys::Now()), end_(start_), start_edit_(std::make_unique<CPelDEdit>()),
      end_edit_(std::make_unique<CPelDEdit>()), ok_(std::make_unique<CPelPush>()),
      cancel_(std::make_unique<CPelPush>())
{}

CDlgSelectDateRange::~CDlgSelectDateRange() = default;

void CDlgSelectDateRange::SetDateRange(const double& start, const double& end)
{
    start_ = start;
    end_ = end;
}

void CDlgSelectDateRange::GetDateRange(double& start, double& end) const
{
    start = start_;
    end = end_;
}

int CDlgSelectDateRange::DoModal()
{
    // The controls are built once and reused by later runs. A result of -1 means that the dialog
    // was never shown.
    if (!built_ && !BuildLayout()) return -1;
    if (!OnInitDialog()) return -1;
    return platform::ui::RunModal(*this);
}

bool CDlgSelectDateRange::BuildLayout()
{
    using namespace VelUtilities;
    const VelReport::ReportDialogTexts texts(IDD);
    setWindowTitle(QString::fromStdString(texts.Text(IDD)));
    const struct {
        unsigned labelId;
        unsigned editId;
        CPelDEdit* edit;
    } rows[] = {{IDC_START_LABEL, IDC_START_DATE, start_edit_.get()}, {IDC_END_LABEL, IDC_END_DATE, end_edit_.get()}};
    // Rows start at 12 and step by 36, so the edits sit at 12 and 48 and the loop leaves top at
    // 84. The buttons then go to 92 and the fixed height becomes 130, which leaves 12 below them.
    int top = 12;
    for (const auto& row : rows) {
        auto* label = new QLabel(QString::fromStdString(texts.Text(row.labelId)), this);
        label->setObjectName(QString::number(row.labelId));
        label->setGeometry(12, top + 4, 96, 20);
        if (!row.edit->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, Rect(112, top, 140, 26), this,
                              row.editId))
            return false;
        top += 36;
    }
    const struct {
        unsigned id;
        CPelPush* button;
    } buttons[] = {{IDC_OK, ok_.get()}, {IDC_CANCEL, cancel_.get()}};
    // The buttons start at 76 and 168; the second ends at 252, level with the right edge of the
    // edits.
    int left = 76;
    for (const auto& entry : buttons) {
        const std::string caption = texts.Text(entry.id);
        if (!entry.button->Create(nullptr, caption.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                  Rect(left, top + 8, 84, 26), this, entry.id))
            return false;
        left += 92;
    }
    // A COM error from the captions becomes a plain failure, so DoModal answers -1 instead of
    // throwing.
    try {
        ok_->SetCaption(texts.Text(IDC_OK));
        cancel_->SetCaption(texts.Text(IDC_CANCEL));
    } catch (const platform::com::ComError&) {
        return false;
    }
    ok_->Events().On(PelControlsLib::PelStockDisp::Click, [this] { OnClickOk(); });
    cancel_->Events().On(PelControlsLib::PelStockDisp::Click, [this] { OnClickCancel(); });
    setFixedSize(264, top + 46);
    // Set only after every control exists and the click handlers are connected; it keeps DoModal
    // from building them again.
    built_ = true;
    return true;
}

bool CDlgSelectDateRange::OnInitDialog()
{
    try {
        ExchangeData(false);
    } catch (const platform::com::ComError&) {
        return false;
    }
    // Puts the dialog's centre on the parent's centre: for a parent centred at 500,400 the 264 by
    // 130 dialog moves to 369,336. Without a parent the position is left alone.
    if (parentWidget()) move(parentWidget()->mapToGlobal(parentWidget()->rect().center()) - rect().center());
    start_edit_->setFocus();
    return true;
}

void CDlgSelectDateRange::ExchangeData(bool save)
{
    if (save) {
        start_ = DateOf(*start_edit_);
        end_ = DateOf(*end_edit_);
    } else {
        PutDate(*start_edit_, start_);
        PutDate(*end_edit_, end_);
    }
}

void CDlgSelectDateRange::OnClickOk()
{
    // The start edit is checked first. The first invalid edit gets the message and then the focus,
    // and the dialog stays open.
    for (CPelDEdit* edit : {start_edit_.get(), end_edit_.get()}) {
        if (!edit->IsValid()) {
            CDlgOrvValidate(this).DoModal(MSG_DATE_INVALID, false);
            edit->setFocus();
            return;
        }
    }
    // Must follow the validity checks, because DateOf turns fields that make no date into 0.
    ExchangeData(true);
    // Equal dates pass, so a range of a single day is accepted.
    if (COleDateTime(end_) >= COleDateTime(start_))
        done(platform::ui::IDOK);
    else
        CDlgOrvValidate(this).DoModal(MSG_DATE_RANGE_INVALID, false);
}

void CDlgSelectDateRange::OnClickCancel() { done(platform::ui::IDCANCEL); }
