#pragma once
// The help window the default handler opens: one per process, reused for
// each call, showing the help file (read as rich text) at the topic asked
// for; the topic is the anchor named after its context id.
#include "platform/help/Help.h"

namespace platform::help {

// Shows the call in the help window, creating it on first use. The file must exist.
void OpenHelpWindow(const HelpCall& call);

} // namespace platform::help
