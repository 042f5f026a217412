#pragma once
// The print command of the program's views: one run of the print cycle on a
// fresh print job for the default printer. The view's printing operations
// ask the print dialog and report their own failures; a job that the printer
// or the disk could not take (an old PDF file then stays as it was) is shown
// to the user in a message box and logged here with `context`. UI thread only.
#include "platform/com/ComError.h"
#include "platform/print/CPrintInfo.h"
#include "platform/print/PrintJob.h"

namespace platform::locale {
class MessageTable;
}
namespace platform::ui {
class CView;
}

platform::print::PrintResult RunPrintCommand(platform::ui::CView& view,
                                             const platform::locale::MessageTable* errorModule,
                                             const char* context);

// Runs one step of a print-only view's source: a COM error stops the job
// (the continue flag is cleared) without a log line, the source's own
// failure being reported by the source. False when the step failed.
template <class Step>
bool RunPrintSourceStep(platform::print::CPrintInfo* info, Step step)
{
    try {
        step();
        return true;
    } catch (const platform::com::ComError&) {
        if (info) info->m_bContinuePrinting = false;
        return false;
    }
}
