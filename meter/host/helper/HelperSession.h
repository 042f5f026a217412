#pragma once
// The helper's side: the one driver it has loaded and the answers to the
// host's requests, one at a time.
#include <string>

#include "drivers/api/JxDriverApi.h"
#include "platform/sys/Library.h"

namespace velcom32 {

class WireReader;

class HelperSession {
public:
    explicit HelperSession(std::string binDir) : binDir_(std::move(binDir)) {}
    ~HelperSession();

    // The reply to one request message.
    std::string Handle(const std::string& request);

private:
    std::string Load(const std::string& driver);
    // The download into a guarded buffer of the capacity the host gives.
    std::string GetMeasData(WireReader& in);
    void Unload();

    std::string binDir_;
    platform::sys::Library library_;
    PFN_JX_GetMtrOnline getMtrOnline_ = nullptr;
    PFN_JX_GetKey getKey_ = nullptr;
    PFN_JX_ErrorCode errorCode_ = nullptr;
    PFN_JX_GetErrorMsg getErrorMsg_ = nullptr;
    bool online_ = false;
};

} // namespace velcom32
