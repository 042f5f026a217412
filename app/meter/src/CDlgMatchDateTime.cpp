/*
 * Shows the meter's time beside the computer's and offers to set the clock or cancel. Fill starts
 * a timer that keeps rewriting the computer's time, and OnEnding stops it when the dialog ends.
 * The meter's time is written once and does not move on.
 */
#include "app/meter/CDlgMatchDateTime.h"

#include "VelUtilities/CLocaleDateTime.h"
#include "platform/ui/Timers.h"
#include "platform/ui/WindowHandles.h"

namespace {
constexpr unsigned long kUserDefaultLocale = 0x400;
}

// The set-clock button takes the keep-meter place of the base, so pressing it ends the dialog with
// KEEP_METER. The zeros leave out the use-patient and help buttons.
CDlgMatchDateTime::CDlgMatchDateTime(S_APP_CONTEXT* context, QWidget* parent)
    : CDlgMatchBase(context, IDD, parent, {0, IDC_SET_CLOCK, IDC_CANCEL, 0})
{
}

std::string CDlgMatchDateTime::Shown(const COleDateTime& time) const
{
    return CLocaleDateTime(kUserDefaultLocale, m_pAppContext->lcid).Format(time, "%l %t");
}

void CDlgMatchDateTime::Fill()
{
    // A time with an invalid status, or a DATE of 0 or less, is shown as the text for no valid
    // time.
    const bool known = meterTime_.GetStatus() == COleDateTime::valid && DATE(meterTime_) > 0;
    Cell(kMeterSide, 1, IDC_METER_TIME,
         known ? Shown(meterTime_) : meter_dialogs::ProgramString(m_pAppContext, IDS_NO_VALID_TIME));
    Cell(kPatientSide, 1, IDC_COMPUTER_TIME, Shown(COleDateTime::GetCurrentTime()));
    platform::ui::SetTimer(platform::ui::WindowHandle(this), kRefreshTimer, kRefreshMs,
                           [this](platform::ui::HWND, platform::ui::TimerId) { ShowComputerTime(); });
}

void CDlgMatchDateTime::ShowComputerTime()
{
    meter_dialogs::SetCaption(meter_dialogs::Find(*this, IDC_COMPUTER_TIME), Shown(COleDateTime::GetCurrentTime()));
}

// The timer's callback holds a pointer to this dialog, so the timer must not outlive it.
void CDlgMatchDateTime::OnEnding() { platform::ui::KillTimer(platform::ui::WindowHandle(this), kRefreshTimer); }
