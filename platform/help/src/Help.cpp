/*
 * Sends each help call to one handler for the process, falling back to the default one while none
 * is installed. ShowContents and ShowTopic build a call and pass it to Show. The default handler
 * opens the window or turns to the missing-help handler, which is kept and swapped in the same
 * way.
 */
#include "platform/help/Help.h"

#include "platform/help/HelpWindow.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace platform::help {

namespace {

HelpHandler& Installed()
{
    static HelpHandler handler;
    return handler;
}

HelpHandler& Missing()
{
    static HelpHandler handler;
    return handler;
}

void DefaultHandler(const HelpCall& call)
{
    std::error_code error;
    // An empty name, a folder and a failed lookup all count as missing; the error code makes a
    // lookup error give false instead of throwing.
    if (!call.file.empty() && std::filesystem::is_regular_file(call.file, error)) {
        OpenHelpWindow(call);
    } else if (const HelpHandler& missing = Missing()) {
        missing(call);
    } else {
        std::fprintf(stderr, "Beacon: no help file %s (topic %u)\n", call.file.c_str(),
                     static_cast<unsigned>(call.context));
    }
}

} // namespace

void ShowContents(const std::string& file) { Show(HelpCall{file, HelpCommand::Contents, 0}); }

void ShowTopic(const std::string& file, std::uint32_t context) { Show(HelpCall{file, HelpCommand::Context, context}); }

void Show(const HelpCall& call)
{
    if (const HelpHandler& handler = Installed())
        handler(call);
    else
        DefaultHandler(call);
}

HelpHandler SetHelpHandler(HelpHandler handler)
{
    HelpHandler previous = std::move(Installed());
    Installed() = std::move(handler);
    return previous;
}

HelpHandler SetMissingHelpHandler(HelpHandler handler)
{
    HelpHandler previous = std::move(Missing());
    Missing() = std::move(handler);
    return previous;
}

} // namespace platform::help
