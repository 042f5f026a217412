#pragma once
// The helper's side: the one driver it has loaded and the answers to the
// host's requests, one at a time.
#include <cstdint>
#include <string>

#include "drivers/api/JxDriverApi.h"
#include "platform/sys/Library.h"

namespace velcom32 {

class WireReader;
struct DriverCall;

class HelperSession {
public:
    // `hostSocket` carries the progress frames of a relayed window.
    HelperSession(std::string binDir, int hostSocket) : binDir_(std::move(binDir)), hostSocket_(hostSocket) {}
    ~HelperSession();

    // The reply to one request message.
    std::string Handle(const std::string& request);

private:
    std::string Load(const std::string& driver);
    // One driver call with its records in a guarded buffer of the room the host gives.
    std::string CallDriver(const DriverCall& call);
    // A driver's progress message sent on to the host, whose answer comes back.
    static std::intptr_t Relay(void* session, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    void Unload();

    std::string binDir_;
    int hostSocket_;
    platform::sys::Library library_;
    PFN_JX_GetMtrOnline getMtrOnline_ = nullptr;
    PFN_JX_GetKey getKey_ = nullptr;
    PFN_JX_ErrorCode errorCode_ = nullptr;
    PFN_JX_GetErrorMsg getErrorMsg_ = nullptr;
    bool online_ = false;
};

} // namespace velcom32
