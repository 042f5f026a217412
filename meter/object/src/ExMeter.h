#pragma once
// The exception that carries a meter object failure from where it happens to
// the operation frame, which logs it and returns its code. Thrown by value,
// caught by reference; it never leaves a COM method.
#include <cstdint>
#include <string>

#include "VelUtilities/ExOrvia.h"

namespace velmeter {

class ExMeter : public ExOrvia {
public:
    // classId and number are the host's error record; 0 when not from the host.
    explicit ExMeter(HRESULT code, std::string message = {}, std::int16_t classId = 0, std::int16_t number = 0)
        : ExOrvia(code), message_(std::move(message)), classId_(classId), number_(number)
    {
    }
    ~ExMeter() override;

    const std::string& Message() const { return message_; }
    std::int16_t ClassId() const { return classId_; }
    std::int16_t Number() const { return number_; }

private:
    std::string message_;
    std::int16_t classId_;
    std::int16_t number_;
};

// Throws an ExMeter with `code` and `message`, no class or number.
[[noreturn]] void ThrowMeterError(HRESULT code, std::string message = {});

} // namespace velmeter
