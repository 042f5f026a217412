/*
 * Drives a progress bar through the caller's sink and keeps its own count of the position, since
 * the bar is not asked for it.
 */
#include "ProgressStepper.h"

namespace velcom32 {

ProgressStepper::ProgressStepper(const JX_PROGRESSSINK& sink, std::int32_t maximum) : sink_(sink), maximum_(maximum)
{
    // The maximum goes in the upper 16 bits, the minimum 0 in the lower.
    Send(JX_PBM_SETRANGE, 0, static_cast<std::intptr_t>(maximum_) << 16);
    Send(JX_PBM_SETPOS, 0, 0);
}

void ProgressStepper::Step()
{
    // With a maximum of 20 the position runs 10, 20, 30, and the fourth step restarts at 0 and
    // ends at 10.
    if (position_ > maximum_) {
        position_ = 0;
        Send(JX_PBM_SETPOS, 0, 0);
    }
    Send(JX_PBM_STEPIT, 0, 0);
    position_ += kStep;
}

std::intptr_t ProgressStepper::Send(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) const
{
    return sink_.send ? sink_.send(sink_.context, message, wParam, lParam) : 0;
}

} // namespace velcom32
