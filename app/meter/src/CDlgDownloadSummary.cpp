/*
 * Shows a count of valid and a count of invalid records and ends with the code of the button
 * pressed: IDOK to store, kReview to review, IDCANCEL to cancel. SetCounts only keeps the numbers,
 * so it must run before DoModal, whose OnInitDialog puts them into the labels. The help button
 * leaves the dialog open.
 */
#include "app/meter/CDlgDownloadSummary.h"

#include "app/meter/DialogControls.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include <string>

namespace {

constexpr QSize kCountSize(80, 20);
// DoModal returns this when a control could not be made, so the dialog was never run.
constexpr int kNotCreated = -1;

} // namespace

CDlgDownloadSummary::CDlgDownloadSummary(S_APP_CONTEXT* context, QWidget* parent) : CDlgAppBase(context, IDD, parent) {}

void CDlgDownloadSummary::SetCounts(int valid, int invalid)
{
    valid_ = valid;
    invalid_ = invalid;
}

int CDlgDownloadSummary::DoModal()
{
    if (!OnInitDialog()) return kNotCreated;
    return platform::ui::RunModal(*this);
}

// Escape reaches a Qt dialog as reject; sent through done, it gives the same code as the cancel
// button.
void CDlgDownloadSummary::reject() { done(platform::ui::IDCANCEL); }

bool CDlgDownloadSummary::OnInitDialog()
{
    using namespace meter_dialogs;
    // The store button doubles as the mark that the controls are built. A second DoModal on the
    // same object finds it and only rewrites the two captions.
    if (!Find(*this, IDC_STORE)) {
        setWindowTitle(QString::fromStdString(DialogText(IDD)));
        auto* valid = Label(*this, IDC_VALID, std::to_string(valid_), kCountSize);
        auto* invalid = Label(*this, IDC_INVALID, std::to_string(invalid_), kCountSize);
        auto* store = Button(*this, IDC_STORE, [this] { done(platform::ui::IDOK); });
        auto* review = Button(*this, IDC_REVIEW, [this] { done(kReview); });
        auto* cancel = Button(*this, IDC_CANCEL, [this] { done(platform::ui::IDCANCEL); });
        auto* help = Button(*this, IDC_HELP, [this] { DisplayHelp(0); });
        if (!valid || !invalid || !store || !review || !cancel || !help) return false;
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(12, 12, 12, 12);
        grid->addWidget(new QLabel(QString::fromStdString(DialogText(IDC_VALID_CAPTION)), this), 0, 0);
        grid->addWidget(valid, 0, 1);
        grid->addWidget(new QLabel(QString::fromStdString(DialogText(IDC_INVALID_CAPTION)), this), 1, 0);
        grid->addWidget(invalid, 1, 1);
        auto* buttons = new QHBoxLayout;
        for (QWidget* button : {static_cast<QWidget*>(store), static_cast<QWidget*>(review),
                                static_cast<QWidget*>(cancel), static_cast<QWidget*>(help)})
            buttons->addWidget(button);
        // The button row spans both columns, below the two count rows.
        grid->addLayout(buttons, 2, 0, 1, 2);
    } else {
        SetCaption(Find(*this, IDC_VALID), std::to_string(valid_));
        SetCaption(Find(*this, IDC_INVALID), std::to_string(invalid_));
    }
    return true;
}
