#pragma once
// Opening help: a call names the help file (its full path: the program's
// folder, the file base with its language code, the extension) and either its
// contents or a topic by context id. Calls go through the process's handler;
// the default one opens a help window when the file exists and otherwise
// hands the call to the missing-help handler, which the program sets to tell
// the user that no help is installed. Tests install a recorder
// (HelpRecorder.h). UI thread only.
#include <cstdint>
#include <functional>
#include <string>

namespace platform::help {

enum class HelpCommand {
    Contents, // the file's table of contents
    Context,  // one topic by its context id
};

struct HelpCall {
    std::string file;
    HelpCommand command = HelpCommand::Contents;
    std::uint32_t context = 0; // the topic's id for HelpCommand::Context

    bool operator==(const HelpCall&) const = default;
};

using HelpHandler = std::function<void(const HelpCall& call)>;

// Opens the contents of `file`.
void ShowContents(const std::string& file);
// Opens the topic `context` of `file`.
void ShowTopic(const std::string& file, std::uint32_t context);
// Hands the call to the process's handler.
void Show(const HelpCall& call);

// Calls go to `handler` from now on (empty: the default handler); answers the
// handler it replaces (empty when that was the default).
HelpHandler SetHelpHandler(HelpHandler handler);

// What the default handler does with a call whose file does not exist (no
// help installed): from now on `handler`; empty: the call is written to
// standard error. Answers the handler it replaces.
HelpHandler SetMissingHelpHandler(HelpHandler handler);

} // namespace platform::help
