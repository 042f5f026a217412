/*
 * Common frame for the dialogs that show a meter's settings beside a patient's and ask what to do
 * about a difference. A derived class passes its template and button ids and supplies Fill, which
 * OnInitDialog calls last to add the rows through Cell, Place and RowLabel. Buttons and Escape
 * both end through done, which gives the derived class its OnEnding call before the dialog closes.
 */
#include "app/meter/CDlgMatchBase.h"

#include "platform/com/ComError.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {
// Rows of the grid: the headings, then the settings from row 1 on.
constexpr int kHeadingRow = 0;
// Columns: the rows' names, then the meter's and the patient's side.
constexpr int kLabelColumn = 0;
// Column 0 belongs to the row names, so each side moves one column to the right.
constexpr int ColumnOf(int side) { return side + 1; }
} // namespace

CDlgMatchBase::CDlgMatchBase(S_APP_CONTEXT* context, unsigned templateId, QWidget* parent, ButtonIds buttons)
    : CDlgAppBase(context, templateId, parent), buttons_(buttons)
{
}

// A COM error thrown while building, from Fill as well, ends as IDCANCEL without the dialog being
// shown.
int CDlgMatchBase::DoModal()
{
    try {
        if (!OnInitDialog()) return platform::ui::IDCANCEL;
    } catch (const platform::com::ComError&) {
        return platform::ui::IDCANCEL;
    }
    return platform::ui::RunModal(*this);
}

bool CDlgMatchBase::OnInitDialog()
{
    setWindowTitle(QString::fromStdString(DialogText(GetTemplateId())));
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(12, 12, 12, 12);
    for (int side : {kMeterSide, kPatientSide}) {
        // The two headings are dialog texts whose ids are the side's number plus 1.
        auto* heading = new QLabel(QString::fromStdString(DialogText(unsigned(side + 1))), this);
        grid_->addWidget(heading, kHeadingRow, ColumnOf(side));
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    const std::pair<int, int> ends[] = {{buttons_.usePatient, USE_PATIENT},
                                        {buttons_.keepMeter, KEEP_METER},
                                        {buttons_.cancel, platform::ui::IDCANCEL}};
    for (const auto& [id, code] : ends) {
        // An id of 0 leaves that button out; the clock dialog does this for the patient and help
        // buttons.
        if (!id) continue;
        // The code is copied into the lambda under its own name, since a structured binding cannot
        // be captured directly in C++17.
        platform::ui::ControlSite* button = meter_dialogs::Button(*this, id, [this, code = code] { done(code); });
        if (!button) return false;
        row->addWidget(button);
    }
    if (buttons_.help) {
        platform::ui::ControlSite* help = meter_dialogs::Button(*this, buttons_.help, [this] { DisplayHelp(0); });
        if (!help) return false;
        row->addWidget(help);
    }
    // A fixed row far below the settings keeps the buttons at the bottom whatever number of rows
    // Fill adds; unused grid rows take no height.
    grid_->addLayout(row, 100, 0, 1, 3);
    // Fill must come after the buttons, because some derived classes switch the keep button on or
    // off in it.
    Fill();
    return true;
}

platform::ui::ControlSite* CDlgMatchBase::Cell(int side, int row, int id, const std::string& text)
{
    platform::ui::ControlSite* cell = MakeCell(id, text);
    Place(side, row, cell);
    return cell;
}

// Throws instead of returning null, so callers can place the cell without a test; DoModal turns
// the error into a cancel.
platform::ui::ControlSite* CDlgMatchBase::MakeCell(int id, const std::string& text)
{
    platform::ui::ControlSite* cell = meter_dialogs::Label(*this, id, text, QSize(120, 20));
    if (!cell) platform::com::ThrowComError(E_FAIL, "a cell of a settings match dialog could not be made");
    return cell;
}

void CDlgMatchBase::Place(int side, int row, QWidget* widget) { grid_->addWidget(widget, row, ColumnOf(side)); }

QLabel* CDlgMatchBase::RowLabel(int row, const std::string& text)
{
    auto* label = new QLabel(QString::fromStdString(text), this);
    // The name, such as "row2" for row 2, lets a label be found again by its row.
    label->setObjectName(QStringLiteral("row%1").arg(row));
    grid_->addWidget(label, row, kLabelColumn);
    return label;
}

void CDlgMatchBase::done(int code)
{
    // Called before the base ends the dialog, so a derived class can still use the window, for
    // instance to stop a timer.
    OnEnding();
    CDlgAppBase::done(code);
}

void CDlgMatchBase::reject() { done(platform::ui::IDCANCEL); }
