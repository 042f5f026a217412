#include "app/shell/views/PrintCommand.h"

#include "common/errorlog/ErrorLog.h"
#include "platform/print/CPrintInfo.h"

#include <string>

platform::print::PrintResult RunPrintCommand(platform::ui::CView& view,
                                             const platform::locale::MessageTable* errorModule, const char* context)
{
    platform::print::CPrintInfo info;
    platform::print::PrintResult result = platform::print::RunPrintJob(view, info);
    // A stopped job was logged by the step that stopped it.
    if (result.outcome == platform::print::PrintOutcome::Failed)
        LogError(result.hr, (std::string(context) + ": " + result.message).c_str(), errorModule);
    return result;
}
