#pragma once
// Base of the driver host's own exceptions: a message beside the system's
// result code, so that the error object can hand the text to the caller.
#include <string>
#include <utility>

#include "VelUtilities/ExOrvia.h"

namespace velcom32 {

class HostException : public ExOrvia {
public:
    explicit HostException(std::string message) : ExOrvia(E_FAIL), message_(std::move(message)) {}
    const std::string& Message() const { return message_; }

private:
    std::string message_;
};

} // namespace velcom32
