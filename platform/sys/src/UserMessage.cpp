/*
 * Passes messages for the user to one replaceable handler, guarded by a mutex.
 */
#include "platform/sys/UserMessage.h"

#include <mutex>

namespace platform::sys {

namespace {
std::mutex handlerMutex;
UserMessageHandler& Installed()
{
    static UserMessageHandler handler;
    return handler;
}
} // namespace

UserMessageHandler SetUserMessageHandler(UserMessageHandler handler)
{
    std::lock_guard lock(handlerMutex);
    // The swap leaves the previous handler in the parameter, so the caller can restore it later.
    std::swap(Installed(), handler);
    return handler;
}

bool ShowUserMessage(const std::string& text)
{
    UserMessageHandler handler;
    {
        std::lock_guard lock(handlerMutex);
        handler = Installed();
    }
    if (!handler) return false;
    handler(text);
    return true;
}

} // namespace platform::sys
