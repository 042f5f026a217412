/*
 * Asks for a meter's name in a single edit field. The name in m_name fills the field at each
 * showing and is replaced only when OK is pressed and the text is not refused as blank. DoModal
 * returns IDCANCEL for a cancel and also when a control could not be made.
 */
#include "app/meter/CDlgEditMeterName.h"

#include "app/meter/DialogControls.h"
#include "app/meter/MeterNameEdit.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

CDlgEditMeterName::CDlgEditMeterName(S_APP_CONTEXT* context, QWidget* parent) : CDlgAppBase(context, IDD, parent) {}

int CDlgEditMeterName::DoModal()
{
    if (!OnInitDialog()) return platform::ui::IDCANCEL;
    return platform::ui::RunModal(*this);
}

bool CDlgEditMeterName::OnInitDialog()
{
    using namespace meter_dialogs;
    // Finding the edit field means the controls exist from an earlier showing, so only its text
    // and focus are set again.
    platform::ui::ControlSite* name = Find(*this, IDC_NAME);
    if (!name) {
        setWindowTitle(QString::fromStdString(DialogText(IDD)));
        name = HostMeterNameEdit(*this, IDC_NAME, QSize(240, 22));
        auto* ok = Button(*this, IDC_OK, [this] { OnOK(); });
        auto* cancel = Button(*this, IDC_CANCEL, [this] { done(platform::ui::IDCANCEL); });
        auto* help = Button(*this, IDC_HELP, [this] { DisplayHelp(0); });
        if (!name || !ok || !cancel || !help) return false;
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->addWidget(name, 0, Qt::AlignTop);
        auto* buttons = new QVBoxLayout;
        for (QWidget* button : {static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel), static_cast<QWidget*>(help)})
            buttons->addWidget(button);
        buttons->addStretch();
        row->addLayout(buttons);
    }
    // Runs at each showing, so text typed before an earlier cancel gives way to m_name.
    SetText(name, m_name);
    name->setFocus();
    return true;
}

void CDlgEditMeterName::OnOK()
{
    platform::ui::ControlSite* edit = meter_dialogs::Find(*this, IDC_NAME);
    const std::string text = meter_dialogs::Text(edit);
    // A refused name leaves the dialog open and m_name as it was.
    if (meter_dialogs::RefuseBlankMeterName(*this, edit, text)) return;
    m_name = text;
    done(platform::ui::IDOK);
}

// Escape ends with the same code as the cancel button, and m_name is kept.
void CDlgEditMeterName::reject() { done(platform::ui::IDCANCEL); }
