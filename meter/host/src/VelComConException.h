#pragma once
// A failure of the host itself around a driver (class 5): a function the
// driver lacks, a library that is no genuine driver, a library that did not
// load or that the host refuses to load.
#include <cstdint>
#include <string>

#include "HostException.h"

namespace velcom32 {

class VelComConException : public HostException {
public:
    VelComConException(std::int16_t number, std::string message)
        : HostException(std::move(message)), number_(number)
    {
    }
    std::int16_t Number() const { return number_; }

    // 105 "Function not Available".
    static VelComConException FunctionNotAvailable();
    // 106: `driverName` followed by " is not a Meter DLL from JXC".
    static VelComConException NotADriver(const std::string& driverName);
    // 107 "Buffer too small": a driver answered more records than it was given room for.
    static VelComConException BufferTooSmall();
    // 200 + reason: "Could not load the meter DLL, " and the reason's text
    // (nothing after the comma and blank for a reason without one).
    static VelComConException LoadFailure(int reason);

private:
    std::int16_t number_;
};

} // namespace velcom32
