// Messages for the user reach the installed handler, or report that none is there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sys/UserMessage.h"

namespace platform::sys {
namespace {

TEST(UserMessage, ReachesTheHandlerOfTheScopeAndNoneAfterIt)
{
    std::vector<std::string> shown;
    {
        ScopedUserMessageHandler recorder([&](const std::string& text) { shown.push_back(text); });
        EXPECT_TRUE(ShowUserMessage("Database not open."));
    }
    EXPECT_FALSE(ShowUserMessage("nobody sees this"));
    EXPECT_EQ(shown, std::vector<std::string>{"Database not open."});
}

} // namespace
} // namespace platform::sys
