/*
 * Warns the user that a function is not available. If the message cannot be created, the error log
 * names the calling function instead.
 */
#include "app/standin/NotAvailable.h"

#include "VelUtilities/CDlgOrvMessage.h"
#include "common/errorlog/ErrorLog.h"

#include <string>

void ShowNotAvailable(QWidget* parent, const char* context)
{
    const int answer = CDlgOrvMessage(parent).DoModal(
        MSG_FUNCTION_NOT_AVAILABLE, CDlgOrvMessage::DLG_ICON_WARNING | CDlgOrvMessage::DLG_CONTINUE);
    if (answer == CDlgOrvMessage::kNotCreated)
        WriteErrorLog("MSG_FUNCTION_NOT_AVAILABLE", ("The message could not be shown in " + std::string(context)).c_str());
}
