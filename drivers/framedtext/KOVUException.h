#pragma once
// The framework's internal failure: a reason code and a short text. It never
// leaves a driver function; whoever catches it records "Meter will not respond".

#include <cstdint>
#include <string>

namespace beacon::framedtext {

class KOVUException {
public:
    KOVUException(int32_t reason, std::string text) : reason_(reason), text_(std::move(text))
    {
        if (text_.size() > 63) text_.resize(63);
    }
    int32_t reason() const { return reason_; }
    const std::string& text() const { return text_; }

private:
    int32_t reason_;
    std::string text_;
};

// Reason codes.
enum : int32_t {
    kReasonPortNotOpened = 0,
    kReasonSettingsUnreadable = 1,
    kReasonSettings9600 = 2,
    kReasonNoWakeUp = 3,
    kReasonNoStatus = 4,
    kReasonProbeSettings = 6,
    kReasonForeignMeter = 7,
    kReasonConfiguration = 8,
    kReasonModelNumber = 9,
    kReasonTimeOut = 12,
    kReasonSettings19200 = 13,
    kReasonRetryWakeUp = 100,
    kReasonNestedStatus = 105,
    kReasonStatusUnreadable = 110,
    kReasonSendsFailed = 120,
};

} // namespace beacon::framedtext
