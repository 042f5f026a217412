#pragma once
// What a window printed through CViewPrintOnly offers: the five steps of the
// print cycle, called by the view with its device context and print job. A
// COM error (ComError) thrown from a step stops the printing.
namespace platform::gdi {
class CDC;
}
namespace platform::print {
class CPrintInfo;
}

class IPrintOnlySource {
public:
    virtual void OnPrepareDC(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) = 0;
    virtual void OnBeginPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) = 0;
    virtual void OnEndPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) = 0;
    // After the print dialog was accepted: the pages to print.
    virtual void OnPreparePrinting(platform::print::CPrintInfo* info) = 0;
    // Prints the job's current page.
    virtual void OnPrint(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) = 0;

protected:
    ~IPrintOnlySource() = default;
};
