/*
 * Asks for the name of a new meter and shows the names the patient already uses. DoModal runs
 * OnInitDialog, which builds the controls once and reloads the list each time, then starts the
 * modal loop. OnOK looks the typed name up in the patient's store and accepts it when the store
 * reports no such meter. m_patient must be set before DoModal; the accepted name is left in
 * m_name.
 */
#include "app/meter/CDlgAddMeter.h"

#include "app/meter/DialogControls.h"
#include "app/meter/MeterNameEdit.h"
#include "app/shell/grids/CListBoxGrid.h"
#include "app/shell/views/RecordHolder.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "VelUtilities/CDlgOrvValidate.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr std::uint32_t MSG_METER_NAME_INVALID = 0x4F2F0021;
constexpr HRESULT E_NO_SUCH_METER = MakeHResult(0xCFCF0002u); // the patient has no meter of that name

} // namespace

CDlgAddMeter::CDlgAddMeter(S_APP_CONTEXT* context, QWidget* parent) : CDlgAppBase(context, IDD, parent) {}

int CDlgAddMeter::DoModal()
{
    try {
        // CheckHr in OnInitDialog throws when the store fails. Caught here, a missing patient or
        // an unreadable list looks to the caller like a cancel.
        if (!OnInitDialog()) return platform::ui::IDCANCEL;
    } catch (const platform::com::ComError&) {
        return platform::ui::IDCANCEL;
    }
    return platform::ui::RunModal(*this);
}

bool CDlgAddMeter::OnInitDialog()
{
    using namespace meter_dialogs;
    if (!Find(*this, IDC_OK)) {
        setWindowTitle(QString::fromStdString(DialogText(IDD)));
        auto* name = HostMeterNameEdit(*this, IDC_NAME, QSize(240, 22));
        if (!name) return false;
        m_list = new CListBoxGrid(this);
        m_list->setObjectName(QString::number(IDC_METERS));
        m_list->setMinimumSize(240, 80);
        m_list->SetupGrid();
        m_list->AddColumn(DialogText(IDC_METERS), 240, 0);
        auto* ok = Button(*this, IDC_OK, [this] { OnOK(); });
        auto* cancel = Button(*this, IDC_CANCEL, [this] { done(platform::ui::IDCANCEL); });
        auto* help = Button(*this, IDC_HELP, [this] { DisplayHelp(0); });
        if (!ok || !cancel || !help) return false;
        // Enter in the name (or the list) accepts the name, as OK does.
        SetDefaultButton(ok);
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(12, 12, 12, 12);
        // The box is for the new meter's name: its label says so, Alt+key included.
        auto* nameLabel = new QLabel(QString::fromStdString(DialogText(IDC_NAME)), this);
        nameLabel->setObjectName(QStringLiteral("nameLabel"));
        // The buddy gets the focus on Alt+key, so the inner control is preferred to the site that
        // hosts it.
        nameLabel->setBuddy(name->ControlWidget() ? name->ControlWidget() : name);
        grid->addWidget(nameLabel, 0, 0);
        grid->addWidget(name, 1, 0);
        grid->addWidget(m_list, 2, 0);
        auto* buttons = new QVBoxLayout;
        for (QWidget* button : {static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel), static_cast<QWidget*>(help)})
            buttons->addWidget(button);
        buttons->addStretch();
        grid->addLayout(buttons, 0, 1, 3, 1);
        // Runs just when the controls are built; on a later DoModal the edit keeps the text it
        // had.
        if (!m_name.empty()) SetText(name, m_name);
    }
    // The patient's meters, in the order the store gives them.
    platform::com::ComPtr<VELMETAPATIENTLib::IPatientMeters> meters;
    platform::com::CheckHr(m_patient ? m_patient->QueryInterface(VELMETAPATIENTLib::IPatientMeters::Iid,
                                                                 meters.ReleaseAndGetVoidAddress())
                                     : E_POINTER);
    CRecordArrayHolder<VELMETAPATIENTLib::_S_METER_INFO, ClearMeterInfo> assigned;
    platform::com::CheckHr(meters->GetAssignedMeters(assigned.Receive(), assigned.ReceiveCount()));
    // Without this a second DoModal would list each name twice.
    m_list->DeleteAllRows();
    for (const auto& meter : assigned) m_list->AddRow(platform::com::BstrToUtf8(meter.pszMeterName), 0);
    return true;
}

void CDlgAddMeter::OnOK()
{
    platform::ui::ControlSite* edit = meter_dialogs::Find(*this, IDC_NAME);
    const std::string text = meter_dialogs::Text(edit);
    if (meter_dialogs::RefuseBlankMeterName(*this, edit, text)) return;
    // A name the patient's store does not know is free; a name it knows, or
    // a store that cannot tell, is refused.
    platform::com::ComPtr<VELMETAPATIENTLib::IPatientMeters> meters;
    HRESULT hr = m_patient ? m_patient->QueryInterface(VELMETAPATIENTLib::IPatientMeters::Iid,
                                                       meters.ReleaseAndGetVoidAddress())
                           : E_POINTER;
    if (SUCCEEDED(hr)) {
        platform::com::Bstr name(text);
        BSTR model = nullptr, serial = nullptr;
        // Success means the name is taken. hr then differs from E_NO_SUCH_METER, as it also does
        // when m_patient is null, so both cases end in the refusal below.
        hr = meters->GetMeterByName(name.Get(), &model, &serial);
        // Model and serial are not used, but the strings handed out belong to this caller.
        // SysFreeString accepts null, so no test is needed after a failure.
        SysFreeString(model);
        SysFreeString(serial);
    }
    if (hr == E_NO_SUCH_METER) {
        m_name = text;
        done(platform::ui::IDOK);
        return;
    }
    CDlgOrvValidate(this).DoModal(MSG_METER_NAME_INVALID, true);
}

// Escape and closing the window arrive here through Qt and give IDCANCEL, leaving m_name alone.
void CDlgAddMeter::reject() { done(platform::ui::IDCANCEL); }
