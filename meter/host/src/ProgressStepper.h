#pragma once
// The progress bar the host keeps moving in the caller's window while a long
// driver call runs without one: range 0 to the maximum, position 0, then one
// step per 250 ms, starting over from 0 whenever the position has passed the
// maximum. Messages go to the caller's sink on the calling thread.
#include <cstdint>

#include "drivers/api/JxDriverApi.h"

namespace velcom32 {

class ProgressStepper {
public:
    static constexpr int kStepMs = 250;
    // A progress bar's own step when nobody sets one.
    static constexpr std::int32_t kStep = 10;

    // Sets the range and position 0.
    ProgressStepper(const JX_PROGRESSSINK& sink, std::int32_t maximum);
    void Step();
    std::int32_t Position() const { return position_; }

private:
    std::intptr_t Send(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) const;

    JX_PROGRESSSINK sink_;
    std::int32_t maximum_;
    std::int32_t position_ = 0;
};

} // namespace velcom32
