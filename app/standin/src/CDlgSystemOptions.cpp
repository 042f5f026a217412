/*
 * Shows a modal dialog with a note and the buttons OK and Cancel. Each button ends the dialog with
 * its own code, and no option is read or changed.
 */
#include "app/standin/CDlgSystemOptions.h"

#include "platform/ui/ModalRunner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int IDOK = 1, IDCANCEL = 2;

} // namespace

CDlgSystemOptions::CDlgSystemOptions(S_APP_CONTEXT* context, QWidget* parent) : CDlgAppBase(context, IDD, parent)
{
    setWindowTitle(QString::fromStdString(DialogText(IDD)));
    auto* note = new QLabel(QString::fromStdString(DialogText(IDC_NOTE)), this);
    note->setObjectName(QString::number(IDC_NOTE));
    note->setWordWrap(true);

    auto button = [this](int id, int code) {
        auto* push = new QPushButton(QString::fromStdString(DialogText(unsigned(id))), this);
        push->setObjectName(QString::number(id));
        // The code is captured by value because the click comes long after this lambda has
        // returned.
        connect(push, &QPushButton::clicked, this, [this, code] { done(code); });
        return push;
    };
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button(IDC_OK, IDOK));
    buttons->addWidget(button(IDC_CANCEL, IDCANCEL));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(buttons);
}

int CDlgSystemOptions::DoModal() { return platform::ui::RunModal(*this); }

// Escape and closing the window come through here, so they return 2 like Cancel, not QDialog's 0.
void CDlgSystemOptions::reject() { done(IDCANCEL); }
