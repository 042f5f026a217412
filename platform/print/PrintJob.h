#pragma once
// The print cycle a view's print command drives:
//   1. the view prepares (OnPreparePrinting, usually with the print dialog);
//      a refusal prints nothing;
//   2. the printer is opened and the view begins (OnBeginPrinting) with the
//      printer's device context;
//   3. for each page while the job's continue flag stays set: the view
//      prepares the context (OnPrepareDC) and prints the page (OnPrint);
//   4. the view ends (OnEndPrinting) and the printer is closed.
// A view stops the job by clearing the continue flag (or by throwing); the
// cycle then ends the job, aborts it on its target and reports it stopped.
// A job that stopped, failed or printed nothing leaves no output: no new PDF
// file (an old one stays as it was), no page images. For the preview window
// steps 2 to 4 run again on each refresh, with the job's m_bPreview set. A document whose last page
// is still unknown prints one page unless the view keeps the flag set in
// OnPrepareDC. UI thread only.
#include "platform/com/HResult.h"
#include "platform/sys/WinTypes.h"

#include <string>

namespace platform::ui {
class CView;
}

namespace platform::print {

class CPrintInfo;

enum class PrintOutcome {
    Printed,        // every page of the range went to the printer
    Cancelled,      // the view's preparation said no (e.g. the dialog was cancelled)
    NothingToPrint, // the range held no page
    Stopped,        // the view stopped the job or failed in one of its steps
    Failed,         // the range or the printer was unusable
};

struct PrintResult {
    PrintOutcome outcome = PrintOutcome::Printed;
    HRESULT hr = S_OK;     // a failure code when stopped or failed
    int pagesPrinted = 0;
    std::string message;   // what went wrong, for the caller's log; empty when printed
    // A job printed to a file whose own writing failed: the file, and the
    // system's error its writing met (0 when none was told); else empty.
    std::string file;
    DWORD fileError = 0;
};

PrintResult RunPrintJob(ui::CView& view, CPrintInfo& info);

} // namespace platform::print
