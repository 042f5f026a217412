#pragma once
// Telling the user that help was asked for while no help file is installed.
// The program makes ShowHelpMissing the missing-help handler of
// platform/help at start-up, so every Help command, F1 and Help button that
// finds no file says so instead of doing nothing. UI thread only.
#include "platform/help/Help.h"

#include <cstdint>

namespace VelUtilities {

// Messages of the message table: a topic (%1 its id, %2 the file's name)
// and the contents (%1 the file's name).
inline constexpr std::uint32_t MSG_HELP_TOPIC_MISSING = 0x4F2F0063;
inline constexpr std::uint32_t MSG_HELP_CONTENTS_MISSING = 0x4F2F0064;

// Shows the message for `call` (warning icon, Continue) over the active window.
void ShowHelpMissing(const platform::help::HelpCall& call);

} // namespace VelUtilities
