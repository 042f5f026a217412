#include "app/shell/views/PrintCommand.h"

#include "VelUtilities/NotStored.h"
#include "VelUtilities/PlaceCause.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/print/CPrintInfo.h"
#include "platform/sys/Files.h"
#include "platform/ui/CView.h"
#include "platform/ui/MessageBox.h"

#include <string>

namespace {

// `text` as a message shows it: a path in it breaks only where it has a
// space, never after a '/' (a word joiner follows each).
QString Unbroken(const std::string& text)
{
    QString shown = QString::fromStdString(text);
    shown.replace(QLatin1Char('/'), QStringLiteral("/\u2060"));
    return shown;
}

} // namespace

platform::print::PrintResult RunPrintCommand(platform::ui::CView& view,
                                             const platform::locale::MessageTable* errorModule, const char* context)
{
    platform::print::CPrintInfo info;
    platform::print::PrintResult result = platform::print::RunPrintJob(view, info);
    // A stopped job was logged by the step that stopped it. A job the printer
    // or the disk could not take is told to the user, who believes it printed
    // otherwise, and logged.
    if (result.outcome == platform::print::PrintOutcome::Failed) {
        LogError(result.hr, (std::string(context) + ": " + result.message).c_str(), errorModule);
        // A file that could not be written is told by its cause, as a backup's is.
        const DWORD cause = result.file.empty() ? 0
                                                : PlaceCause(result.fileError, platform::sys::DirectoryOf(result.file),
                                                             Use::Written);
        if (cause != 0)
            not_stored::Tell(&view, not_stored::What::Print, cause);
        else
            platform::ui::MessageBox(&view, Unbroken("The report could not be printed: " + result.message + "."),
                                     QStringLiteral("Print"), platform::ui::MB_OK | platform::ui::MB_ICONERROR);
    }
    return result;
}
