#include "app/shell/views/PrintCommand.h"

#include "common/errorlog/ErrorLog.h"
#include "platform/print/CPrintInfo.h"
#include "platform/ui/CView.h"
#include "platform/ui/MessageBox.h"

#include <string>

platform::print::PrintResult RunPrintCommand(platform::ui::CView& view,
                                             const platform::locale::MessageTable* errorModule, const char* context)
{
    platform::print::CPrintInfo info;
    platform::print::PrintResult result = platform::print::RunPrintJob(view, info);
    // A stopped job was logged by the step that stopped it. A job the printer
    // or the disk could not take is told to the user, who believes it printed
    // otherwise, and logged.
    if (result.outcome == platform::print::PrintOutcome::Failed) {
        platform::ui::MessageBox(&view, QString::fromStdString("The report could not be printed: " + result.message + "."),
                                 QStringLiteral("Print"), platform::ui::MB_OK | platform::ui::MB_ICONERROR);
        LogError(result.hr, (std::string(context) + ": " + result.message).c_str(), errorModule);
    }
    return result;
}
