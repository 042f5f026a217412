/*
 * Asks the user to choose between two kinds of setup, each a hosted radio control with texts
 * beside it. DoModal builds the controls through OnInitDialog and then runs the dialog. Check
 * writes the radios' state and IsChecked reads it back, so the controls hold the choice until OnOK
 * copies it to m_choice. OnOK ends the dialog for the full setup but not for the other one.
 */
#include "app/meter/CDlgSelectMeterSetup.h"

#include "app/meter/DialogControls.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/PelControls.h"
#include "platform/com/Variant.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

namespace Radio = PelControlsLib::PelRadioDisp;
constexpr short kChoiceGroup = 1;
constexpr QSize kRadioSize(24, 20);
constexpr QSize kLabelSize(360, 20);

} // namespace

CDlgSelectMeterSetup::CDlgSelectMeterSetup(S_APP_CONTEXT* context, QWidget* parent)
    : CDlgAppBase(context, IDD, parent)
{
    // The help topic is the template's, as the pages' are.
}

int CDlgSelectMeterSetup::DoModal()
{
    // A control that could not be made counts as a cancel, and the dialog is not shown.
    if (!OnInitDialog()) return platform::ui::IDCANCEL;
    return platform::ui::RunModal(*this);
}

bool CDlgSelectMeterSetup::OnInitDialog()
{
    using namespace meter_dialogs;
    // The controls are built once; a later call skips this block and only resets the choice to the
    // full setup.
    if (!Find(*this, IDC_FULL_SETUP)) {
        setWindowTitle(QString::fromStdString(DialogText(IDD)));
        auto* grid = new QGridLayout;
        int row = 0;
        // A radio with the texts beside it, each text checking it.
        auto addChoice = [&](int radioId, std::initializer_list<int> labels) {
            platform::ui::ControlSite* radio = Host(*this, radioId, PelControlsLib::CLSID_PelRadio, kRadioSize);
            if (!radio) return false;
            radio->Driver().Put(Radio::GroupId, platform::com::Variant(SHORT(kChoiceGroup)));
            radio->Driver().Put(PelControlsLib::PelStockDisp::BackColor, platform::com::Variant(LONG(GetBackColor())));
            // row is still that of the first label here: the full setup's radio lands in row 0
            // beside labels in rows 0 to 3, the other radio in row 4.
            grid->addWidget(radio, row, 0, Qt::AlignTop);
            for (int id : labels) {
                platform::ui::ControlSite* label = Label(*this, id, DialogText(unsigned(id)), kLabelSize);
                if (!label) return false;
                // radioId is captured by value because the click comes long after addChoice has
                // returned.
                OnClick(label, [this, radioId] { Check(radioId); });
                grid->addWidget(label, row++, 1);
            }
            return true;
        };
        if (!addChoice(IDC_FULL_SETUP, {kFullSetupLabels[0], kFullSetupLabels[1], kFullSetupLabels[2],
                                        kFullSetupLabels[3]}) ||
            !addChoice(IDC_OTHER_SETUP, {kOtherSetupLabel}))
            return false;
        auto* ok = Button(*this, IDC_OK, [this] { OnOK(); });
        auto* cancel = Button(*this, IDC_CANCEL, [this] { reject(); });
        auto* help = Button(*this, IDC_HELP, [this] { DisplayHelp(kHelpId); });
        if (!ok || !cancel || !help) return false;
        auto* buttons = new QVBoxLayout;
        // The casts give the list one element type; the compiler cannot deduce it from mixed
        // pointer types.
        for (QWidget* button : {static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel), static_cast<QWidget*>(help)})
            buttons->addWidget(button);
        buttons->addStretch();
        auto* columns = new QHBoxLayout(this);
        columns->setContentsMargins(12, 12, 12, 12);
        columns->setSpacing(12);
        columns->addLayout(grid);
        columns->addLayout(buttons);
    }
    Check(IDC_FULL_SETUP);
    return true;
}

void CDlgSelectMeterSetup::Check(int radioId)
{
    // Both radios are written each time, so checking one clears the other without relying on the
    // controls to do it.
    for (int id : {int(IDC_FULL_SETUP), int(IDC_OTHER_SETUP)})
        if (platform::ui::ControlSite* radio = meter_dialogs::Find(*this, id))
            radio->Driver().Put(Radio::Checked, platform::com::Variant(id == radioId));
}

bool CDlgSelectMeterSetup::IsChecked(int radioId) const
{
    platform::ui::ControlSite* radio = meter_dialogs::Find(*this, radioId);
    if (!radio) return false;
    const platform::com::Variant checked = radio->Driver().Get(Radio::Checked);
    // A missing radio or a value that is not a boolean reads as unchecked.
    return checked.vt == VT_BOOL && checked.boolVal != VARIANT_FALSE;
}

void CDlgSelectMeterSetup::OnOK()
{
    // With neither radio checked, m_choice keeps its earlier value.
    if (IsChecked(IDC_FULL_SETUP)) m_choice = CHOICE_FULL;
    else if (IsChecked(IDC_OTHER_SETUP)) m_choice = CHOICE_OTHER;
    // The dialog stays open after the notice, so IDOK never goes with CHOICE_OTHER. m_choice keeps
    // that value if the user then cancels.
    if (m_choice == CHOICE_OTHER) {
        CDlgOrvMessage(this).DoModal(MSG_SETUP_CHOICE_NOTICE, CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_HELP);
        return;
    }
    done(platform::ui::IDOK);
}

void CDlgSelectMeterSetup::reject() { done(platform::ui::IDCANCEL); }
