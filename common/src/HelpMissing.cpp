/*
 * Warns the user, over the active window, that a help file is missing, and writes to the error log
 * instead when the message box could not be created.
 */
#include "VelUtilities/HelpMissing.h"

#include "VelUtilities/CDlgOrvMessage.h"
#include "common/errorlog/ErrorLog.h"

#include <QApplication>

#include <string>

namespace VelUtilities {

void ShowHelpMissing(const platform::help::HelpCall& call)
{
    // The message shows the bare file name, while the log entry keeps the full path. A path
    // without a slash is used whole.
    const std::string::size_type slash = call.file.find_last_of('/');
    const std::string name = slash == std::string::npos ? call.file : call.file.substr(slash + 1);
    constexpr std::uint32_t type = CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_ICON_WARNING;
    CDlgOrvMessage message(QApplication::activeWindow());
    // The order of the inserts matters: the topic message takes the context number first, then the
    // file name.
    const int shown = call.command == platform::help::HelpCommand::Contents
                          ? message.DoModal(MSG_HELP_CONTENTS_MISSING, type, {name})
                          : message.DoModal(MSG_HELP_TOPIC_MISSING, type, {std::to_string(call.context), name});
    if (shown == CDlgOrvMessage::kNotCreated)
        WriteErrorLog("Help", ("No help file " + call.file + " and its message could not be shown").c_str());
}

} // namespace VelUtilities
