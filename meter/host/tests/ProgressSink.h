#pragma once
// A progress window for the host's tests: keeps every message it receives
// and the thread it arrived on.
#include <cstdint>
#include <thread>
#include <vector>

#include "drivers/api/JxDriverApi.h"

namespace velcom32::testsupport {

struct ProgressMessage {
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    bool operator==(const ProgressMessage&) const = default;
};

class ProgressSink {
public:
    ProgressSink() : sink_{this, &ProgressSink::Receive} {}
    JX_HWND Window() const { return reinterpret_cast<JX_HWND>(&sink_); }
    const JX_PROGRESSSINK& Sink() const { return sink_; }
    const std::vector<ProgressMessage>& Messages() const { return messages_; }
    // Whether every message came on the thread that made the sink.
    bool AllOnOwnThread() const { return !foreignThread_; }

private:
    static std::intptr_t Receive(void* context, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
    {
        auto* self = static_cast<ProgressSink*>(context);
        self->messages_.push_back({message, wParam, lParam});
        self->foreignThread_ |= std::this_thread::get_id() != self->owner_;
        return 0;
    }

    JX_PROGRESSSINK sink_;
    std::vector<ProgressMessage> messages_;
    std::thread::id owner_ = std::this_thread::get_id();
    bool foreignThread_ = false;
};

} // namespace velcom32::testsupport
