/*
 * Shows a message with a Continue button and a warning icon, adding Help only on request.
 */
#include "VelUtilities/CDlgOrvValidate.h"

int CDlgOrvValidate::DoModal(std::uint32_t messageId, bool help, const std::vector<std::string>& inserts)
{
    GetDialogText(messageId, m_title, m_text, inserts);
    return CDlgOrvMessage::DoModal(messageId, DLG_CONTINUE | DLG_ICON_WARNING | (help ? DLG_HELP : 0u), inserts);
}
