#pragma once
// What one print job knows: the print dialog's settings (flags, the
// template module and id the dialog was asked to use, the page range), the
// pages to print (first and last page of the document), the page being
// printed, whether printing goes on, and the printer the job goes to (a
// printer or a PDF file). A view reads and changes it in its printing
// operations; the print cycle (PrintJob.h) drives it. UI thread only.
#include "platform/gdi/GdiTypes.h"
#include "platform/sys/Library.h"
#include "platform/sys/WinTypes.h"

#include <memory>

class QPrinter;

namespace platform::print {

// Print dialog flags.
inline constexpr DWORD PD_ALLPAGES = 0x00000000;
inline constexpr DWORD PD_SELECTION = 0x00000001;
inline constexpr DWORD PD_PAGENUMS = 0x00000002; // the dialog's page range is to be printed
inline constexpr DWORD PD_NOSELECTION = 0x00000004;
inline constexpr DWORD PD_NOPAGENUMS = 0x00000008; // the dialog offers no page range
inline constexpr DWORD PD_ENABLEPRINTTEMPLATE = 0x00004000;

// A document whose length is not known yet.
inline constexpr UINT kUnknownLastPage = 0xFFFF;

// The print dialog's settings. The template is kept as the caller set it;
// the dialog shown is the toolkit's own.
struct PrintDialogSettings {
    DWORD Flags = PD_ALLPAGES | PD_NOSELECTION;
    HMODULE hInstance = nullptr;
    UINT nPrintTemplateId = 0;
    UINT nFromPage = 1;
    UINT nToPage = 1;
    UINT nMinPage = 1;
    UINT nMaxPage = kUnknownLastPage;
};

class CPrintInfo {
public:
    // A job for the default printer.
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    void SetMinPage(UINT page) { m_pd.nMinPage = page; }
    void SetMaxPage(UINT page) { m_pd.nMaxPage = page; }
    UINT GetMinPage() const { return m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pd.nMaxPage; }
    // The range the dialog chose; it applies when the flags hold PD_PAGENUMS.
    void SetFromPage(UINT page) { m_pd.nFromPage = page; }
    void SetToPage(UINT page) { m_pd.nToPage = page; }
    UINT GetFromPage() const { return m_pd.nFromPage; }
    UINT GetToPage() const { return m_pd.nToPage; }
    // Whether the chosen range applies (a range chosen while the dialog
    // offered none does not).
    bool PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) && !(m_pd.Flags & PD_NOPAGENUMS); }

    // The printer the job goes to; a test or the user's choice points it at a PDF file.
    QPrinter& Printer() { return *printer_; }
    // Sends the job to a PDF file instead of a printer.
    void PrintToPdf(const char* path);

    PrintDialogSettings m_pd;
    // Cleared to stop the job (by a view that failed, or one that has no more pages).
    bool m_bContinuePrinting = true;
    // The page being printed, from 1.
    UINT m_nCurPage = 1;
    // The printable area of the page, in device units.
    gdi::RECT m_rectDraw;

private:
    std::unique_ptr<QPrinter> printer_;
};

} // namespace platform::print
