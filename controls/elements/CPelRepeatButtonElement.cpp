/*
 * Reports a click when pressed and lets the shared timer report further ones while the button is
 * held. Release, a forced loss of capture and destruction stop the timer, which has an effect only
 * while this button is its owner.
 */
#include "controls/elements/CPelRepeatButtonElement.h"

#include "controls/elements/CPelRepeatTimer.h"

namespace {
// The one repeat timer all repeat buttons share.
CPelRepeatTimer& RepeatTimer()
{
    static CPelRepeatTimer timer;
    return timer;
}
} // namespace

CPelRepeatButtonElement::~CPelRepeatButtonElement() { StopTimer(); }

void CPelRepeatButtonElement::SetRepeat(unsigned initialDelayMs, unsigned intervalMs)
{
    m_initialDelayMs = initialDelayMs;
    m_intervalMs = intervalMs;
}

void CPelRepeatButtonElement::StartTimer(unsigned periodMs) { RepeatTimer().Start(this, periodMs, [this] { Tick(); }); }

void CPelRepeatButtonElement::StopTimer() { RepeatTimer().Stop(this); }

void CPelRepeatButtonElement::Tick()
{
    // Restarted before reporting, so that a stop made by the listener during the notice stays in
    // force. An unpressed button skips the report but keeps ticking.
    StartTimer(m_intervalMs);
    if (IsPressed()) Report();
}

void CPelRepeatButtonElement::OnPress(unsigned, int, int)
{
    if (!IsEnabled()) return;
    SetPressed(1);
    SetCapture();
    Invalidate();
    Report();
    StartTimer(m_initialDelayMs);
}

void CPelRepeatButtonElement::OnLButtonUp(unsigned, int, int)
{
    StopTimer();
    SetPressed(0);
    CPelElement::ReleaseCapture(true, false);
    Invalidate();
}

void CPelRepeatButtonElement::ReleaseCapture(bool restore, bool force)
{
    if (force) StopTimer();
    CPelButtonElement::ReleaseCapture(restore, force);
}
