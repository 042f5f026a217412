/*
 * Tries the message hook first and writes to the log only when that returns false.
 */
#include "TellUser.h"

#include "common/errorlog/ErrorLog.h"
#include "platform/sys/UserMessage.h"

namespace VelKjfConv {

void TellUser(const std::string& text)
{
    if (!platform::sys::ShowUserMessage(text)) WriteErrorLog("VelKjfConv", text.c_str());
}

} // namespace VelKjfConv
