#pragma once
// Messages for the user from code without a user interface of its own (a
// plain message box with an OK button). The program installs a handler that
// shows them; tests install one that records them. Without a handler
// ShowUserMessage answers false and the caller writes the text to its log.
#include <functional>
#include <string>

namespace platform::sys {

using UserMessageHandler = std::function<void(const std::string& text)>;

// Installs `handler` for the whole process (empty: none) and gives back the previous one.
UserMessageHandler SetUserMessageHandler(UserMessageHandler handler);

// Hands `text` to the installed handler; false when there is none.
bool ShowUserMessage(const std::string& text);

// Installs a handler for a scope and puts the previous one back afterwards.
class ScopedUserMessageHandler {
public:
    explicit ScopedUserMessageHandler(UserMessageHandler handler)
        : previous_(SetUserMessageHandler(std::move(handler)))
    {
    }
    ~ScopedUserMessageHandler() { SetUserMessageHandler(std::move(previous_)); }
    ScopedUserMessageHandler(const ScopedUserMessageHandler&) = delete;
    ScopedUserMessageHandler& operator=(const ScopedUserMessageHandler&) = delete;

private:
    UserMessageHandler previous_;
};

} // namespace platform::sys
