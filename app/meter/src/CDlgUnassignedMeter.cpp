/*
 * Shows two texts that contain the patient's first and last names and returns the user's answer.
 * DoModal has OnInitDialog read the names and build the controls, then runs the dialog. m_patient
 * must be set beforehand, because without its personal record nothing is shown and the result is a
 * cancel.
 */
#include "app/meter/CDlgUnassignedMeter.h"

#include "app/meter/DialogControls.h"
#include "app/shell/views/RecordHolder.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "VelUtilities/COrvMessageText.h"
#include "VelUtilities/PelControls.h"
#include "platform/com/ComError.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace {

constexpr QSize kTextSize(400, 56);
constexpr int kTextInset = 2; // keeps the first letters off the box's edge

} // namespace

CDlgUnassignedMeter::CDlgUnassignedMeter(S_APP_CONTEXT* context, QWidget* parent)
    : CDlgAppBase(context, IDD, parent)
{
}

int CDlgUnassignedMeter::DoModal()
{
    // A COM failure while reading the patient ends as IDCANCEL, so the caller cannot tell it from
    // the user's own cancel. Other exceptions pass through.
    try {
        if (!OnInitDialog()) return platform::ui::IDCANCEL;
    } catch (const platform::com::ComError&) {
        return platform::ui::IDCANCEL;
    }
    return platform::ui::RunModal(*this);
}

bool CDlgUnassignedMeter::OnInitDialog()
{
    using namespace meter_dialogs;
    platform::com::ComPtr<VELMETAPATIENTLib::IPatient> personal;
    // A missing patient becomes E_POINTER and so takes the same throwing path as a failed query.
    platform::com::CheckHr(m_patient ? m_patient->QueryInterface(VELMETAPATIENTLib::IPatient::Iid,
                                                                 personal.ReleaseAndGetVoidAddress())
                                     : E_POINTER);
    CPatientInfoHolder info;
    platform::com::CheckHr(personal->GetPatientInfo(&info.Get()));
    // The order matters to the string resources: the first name is the first insert and the last
    // name the second, in both texts.
    const std::vector<std::string> names = {platform::com::BstrToUtf8(info->pszFirstName),
                                            platform::com::BstrToUtf8(info->pszLastName)};
    // The controls are built once, since a widget can have only one layout.
    if (Find(*this, IDC_OK)) return true;
    setWindowTitle(QString::fromStdString(DialogText(IDD)));
    // Each text wraps within its box, which holds three lines: room for the
    // longest first and last names a patient can have.
    auto text = [&](int id, std::uint32_t stringId) {
        platform::ui::ControlSite* label = Label(*this, id, COrvMessageText::ExpandInserts(ProgramString(m_pAppContext, stringId), names),
                                   kTextSize);
        if (!label) return label;
        label->Driver().Put(PelControlsLib::PelTextDisp::SingleLine, platform::com::Variant(false));
        label->Driver().Put(PelControlsLib::PelTextDisp::TextPosition,
                            platform::com::Variant(SHORT(PelControlsLib::posTopLeft)));
        label->Driver().Put(PelControlsLib::PelTextDisp::TextXOffset, platform::com::Variant(SHORT(kTextInset)));
        return label;
    };
    auto* text1 = text(IDC_TEXT1, IDS_TEXT1);
    auto* text2 = text(IDC_TEXT2, IDS_TEXT2);
    auto* ok = Button(*this, IDC_OK, [this] { done(platform::ui::IDOK); });
    auto* cancel = Button(*this, IDC_CANCEL, [this] { done(platform::ui::IDCANCEL); });
    auto* help = Button(*this, IDC_HELP, [this] { DisplayHelp(0); });
    // The results are tested together before the layout is made, so a null pointer is never added
    // to it.
    if (!text1 || !text2 || !ok || !cancel || !help) return false;
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->addWidget(text1, 0, 0);
    grid->addWidget(text2, 1, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // The casts give the three buttons one common pointer type, which the list needs.
    for (QWidget* button : {static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel), static_cast<QWidget*>(help)})
        buttons->addWidget(button);
    grid->addLayout(buttons, 2, 0);
    return true;
}

// Escape in a Qt dialog arrives here, so it ends with the same code as the Cancel button.
void CDlgUnassignedMeter::reject() { done(platform::ui::IDCANCEL); }
