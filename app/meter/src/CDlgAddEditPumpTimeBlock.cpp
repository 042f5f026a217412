#include "app/meter/CDlgAddEditPumpTimeBlock.h"

#include "app/meter/DialogControls.h"
#include "app/meter/LocalisedObject.h"
#include "VelUtilities/CDlgOrvValidate.h"
#include "VelUtilities/CLocaleDateTime.h"
#include "VelUtilities/COrvEditMask.h"
#include "VelUtilities/PelControls.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/locale/LocaleData.h"
#include "platform/locale/TimeText.h"
#include "platform/sys/Clock.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/Notifications.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using platform::com::CheckHr;
namespace Edit = PelControlsLib::PelMEditDisp;

namespace {

constexpr double kHalfHour = 1.0 / 48;

double Today() { return std::floor(platform::sys::Now()); }

} // namespace

CDlgAddEditPumpTimeBlock::CDlgAddEditPumpTimeBlock(S_APP_CONTEXT* context, QWidget* parent)
    : CDlgAppBase(context, IDD, parent)
{
    CheckHr(meter_dialogs::OpenLocalised(context, VELORVIADATALib::CLSID_CoMeasurement, "CoMeasurement")
                .As(m_pPresentation),
            "CoMeasurement IPresentation");
    SetDefaultHelpContext(kHelpId);
}

int CDlgAddEditPumpTimeBlock::DoModal()
{
    if (!OnInitDialog()) return platform::ui::IDCANCEL;
    return platform::ui::RunModal(*this);
}

void CDlgAddEditPumpTimeBlock::reject() { done(platform::ui::IDCANCEL); }

std::string CDlgAddEditPumpTimeBlock::TimeText(DATE time) const
{
    return CLocaleDateTime(platform::locale::LOCALE_USER_DEFAULT, GetAppContext()->lcid).Format(time, "%g");
}

std::string CDlgAddEditPumpTimeBlock::RateText(double rate) const
{
    platform::com::Bstr text;
    CheckHr(m_pPresentation->GetNumberAsDisplayText(rate, 1, text.GetAddress()));
    return text.ToUtf8();
}

double CDlgAddEditPumpTimeBlock::ValueOf(const std::string& text) const
{
    platform::com::Bstr bstr(text);
    double value = 0;
    CheckHr(m_pPresentation->GetValueFromText(bstr.Get(), &value));
    return value;
}

bool CDlgAddEditPumpTimeBlock::OnInitDialog()
{
    using namespace meter_dialogs;
    platform::ui::ControlSite* rate = Find(*this, IDC_FLOW_RATE);
    platform::ui::ControlSite* start = Find(*this, IDC_START_TIME);
    if (!rate) {
        start = Host(*this, IDC_START_TIME, PelControlsLib::CLSID_PelMEdit, QSize(120, 22));
        rate = Host(*this, IDC_FLOW_RATE, PelControlsLib::CLSID_PelMEdit, QSize(120, 22));
        auto* ok = Button(*this, IDC_OK, [this] { OnOK(); });
        auto* cancel = Button(*this, IDC_CANCEL, [this] { done(platform::ui::IDCANCEL); });
        auto* help = Button(*this, IDC_HELP, [this] { DisplayHelp(0); });
        if (!rate || !start || !ok || !cancel || !help) return false;
        for (platform::ui::ControlSite* edit : {start, rate}) {
            edit->Driver().Put(Edit::SpinButton, platform::com::Variant(true));
            const bool isRate = edit == rate;
            edit->Events().On(Edit::ClickSpin, [this, isRate](SHORT button) {
                isRate ? StepRate(button == 0) : StepTime(button == 0);
            });
        }
        rate->Driver().Put(Edit::EditMask, platform::com::Variant(COrvEditMask::CreateEditMask(
                                                 kMaxRate, 1, COrvEditMask::CHARSET_D)));
        auto* fields = new QVBoxLayout;
        for (int id : {int(IDC_START_TIME), int(IDC_FLOW_RATE)}) {
            fields->addWidget(Label(*this, id + 1000, DialogText(unsigned(id)), QSize(160, 20)));
            fields->addWidget(Find(*this, id));
        }
        fields->addStretch();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->addLayout(fields);
        auto* buttons = new QVBoxLayout;
        for (QWidget* button : {static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel), static_cast<QWidget*>(help)})
            buttons->addWidget(button);
        buttons->addStretch();
        row->addLayout(buttons);
    }
    setWindowTitle(QString::fromStdString(m_caption));
    SetText(rate, RateText(m_rate));
    SetText(start, TimeText(m_start));
    start->setFocus();
    return true;
}

void CDlgAddEditPumpTimeBlock::StepRate(bool up)
{
    platform::ui::ControlSite* edit = meter_dialogs::Find(*this, IDC_FLOW_RATE);
    double value = ValueOf(meter_dialogs::Text(edit));
    if (up && value < kMaxRate) value += 0.1;
    if (!up && value > 0) value -= 0.1;
    value = std::clamp(std::round(value * 10) / 10, 0.0, kMaxRate);
    meter_dialogs::SetText(edit, RateText(value));
}

void CDlgAddEditPumpTimeBlock::StepTime(bool up)
{
    platform::ui::ControlSite* edit = meter_dialogs::Find(*this, IDC_START_TIME);
    const auto time = platform::locale::ReadTypedTime(meter_dialogs::Text(edit), GetAppContext()->lcid);
    if (!time) return;
    double moved = *time + (up ? kHalfHour : -kHalfHour);
    moved -= std::floor(moved);
    meter_dialogs::SetText(edit, TimeText(std::round(moved * 1440) / 1440));
}

void CDlgAddEditPumpTimeBlock::OnOK()
{
    platform::ui::ControlSite* rateEdit = meter_dialogs::Find(*this, IDC_FLOW_RATE);
    platform::ui::ControlSite* timeEdit = meter_dialogs::Find(*this, IDC_START_TIME);
    const double rate = ValueOf(meter_dialogs::Text(rateEdit));
    if (!(rate >= 0 && rate <= kMaxRate)) {
        CDlgOrvValidate(this).DoModal(MSG_VALUE_OUT_OF_RANGE, false, {RateText(0), RateText(kMaxRate), ""});
        rateEdit->setFocus();
        return;
    }
    const auto time = platform::locale::ReadTypedTime(meter_dialogs::Text(timeEdit), GetAppContext()->lcid);
    if (!time) {
        CDlgOrvValidate(this).DoModal(MSG_TIME_INVALID, false);
        timeEdit->setFocus();
        return;
    }
    const DATE start = Today() + *time;
    const std::string text = TimeText(start);
    const bool kept = m_edit && TimeText(m_before) == text;
    if (!kept && std::find(m_used.begin(), m_used.end(), text) != m_used.end()) {
        CDlgOrvValidate(this).DoModal(MSG_BLOCK_TIME_INVALID, false);
        timeEdit->setFocus();
        return;
    }
    m_start = start;
    m_rate = rate;
    done(platform::ui::IDOK);
}

bool CDlgAddEditPumpTimeBlock::event(QEvent* event)
{
    if (event->type() == platform::ui::NotifyEvent::EventType()) {
        const auto& header = static_cast<platform::ui::NotifyEvent*>(event)->Header();
        if (header.idFrom == IDC_FLOW_RATE && header.code == platform::ui::NM_KILLFOCUS) {
            platform::ui::ControlSite* edit = meter_dialogs::Find(*this, IDC_FLOW_RATE);
            platform::com::Bstr text;
            CheckHr(m_pPresentation->GetItemDisplayText(VELORVIADATALib::ITEM_INSULIN_DOSE,
                                                        ValueOf(meter_dialogs::Text(edit)), text.GetAddress()));
            meter_dialogs::SetText(edit, text.ToUtf8());
            return true;
        }
    }
    return CDlgAppBase::event(event);
}
