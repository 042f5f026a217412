#pragma once
// A driver function answered 1: the driver's own error record and message,
// fetched by the host and raised so that the error object keeps them.
#include <cstdint>
#include <string>

#include "HostException.h"

namespace velcom32 {

class OldException : public HostException {
public:
    OldException(std::int16_t number, std::int16_t classId, std::int32_t systemError, std::string message)
        : HostException(std::move(message)), number_(number), classId_(classId), systemError_(systemError)
    {
    }
    std::int16_t Number() const { return number_; }
    std::int16_t ClassId() const { return classId_; }
    std::int32_t SystemError() const { return systemError_; }

private:
    std::int16_t number_;
    std::int16_t classId_;
    std::int32_t systemError_;
};

} // namespace velcom32
