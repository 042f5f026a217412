#pragma once
// What one print job knows: the print dialog's settings (flags, the
// template module and id the dialog was asked to use, the page range), the
// pages to print (first and last page of the document), the page being
// printed, whether printing goes on, and where the job goes (a printer, a
// PDF file, the preview window or page images). A view reads and changes it
// in its printing operations; the print cycle (PrintJob.h) drives it. UI
// thread only.
#include "platform/gdi/DeviceCaps.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/sys/Library.h"
#include "platform/sys/WinTypes.h"

#include <QImage>
#include <QSize>

#include <memory>
#include <optional>
#include <vector>

class QPrinter;
class QWidget;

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

// Where a job's pages go. A printer whose output is a PDF file is a printer.
enum class PrintTarget {
    Printer, // the job's printer (a device or a PDF file)
    Preview, // the preview window over the job's printer
    Images,  // one image per page, kept in the job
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
    // Sends the job to a PDF file instead of a printer, at `dotsPerInch`
    // (0: the printer's resolution). PDF pages have no unprintable border.
    // The file is written beside `path` and takes its place only when the
    // job printed, so a job that did not leaves no new file and an old one
    // unchanged.
    void PrintToPdf(const char* path, int dotsPerInch = 0);
    // Shows the job's pages in the preview window (through the modal seam)
    // instead of printing them; each refresh of the window runs the job's
    // pages again with m_bPreview set.
    void PrintToPreview(QWidget* parent = nullptr);
    // Paints each page into an image of `widthPixels` x `heightPixels` at
    // `dotsPerInch`, without unprintable border. A job that printed keeps its
    // pages in Images(); any other leaves Images() empty.
    void PrintToImages(int widthPixels, int heightPixels, int dotsPerInch);
    PrintTarget Target() const { return target_; }
    QWidget* PreviewParent() const { return previewParent_; }
    QSize ImagePageSize() const { return imageSize_; }
    int ImageDotsPerInch() const { return imageDpi_; }
    const std::vector<QImage>& Images() const { return images_; }
    std::vector<QImage>& Images() { return images_; }

    // Capabilities the job's device context reports instead of the
    // target's own (a test acting as a printer with its offsets and
    // resolution); nullopt gives back the target's.
    void SetDeviceCaps(std::optional<gdi::DeviceCaps> caps) { injectedCaps_ = caps; }
    const std::optional<gdi::DeviceCaps>& InjectedDeviceCaps() const { return injectedCaps_; }

    PrintDialogSettings m_pd;
    // Cleared to stop the job (by a view that failed, or one that has no more pages).
    bool m_bContinuePrinting = true;
    // The page being printed, from 1.
    UINT m_nCurPage = 1;
    // The printable area of the page, in device units.
    gdi::RECT m_rectDraw;
    // Set while the job's pages are drawn for the preview window.
    bool m_bPreview = false;

private:
    std::unique_ptr<QPrinter> printer_;
    PrintTarget target_ = PrintTarget::Printer;
    QWidget* previewParent_ = nullptr;
    QSize imageSize_;
    int imageDpi_ = 0;
    std::vector<QImage> images_;
    std::optional<gdi::DeviceCaps> injectedCaps_;
};

} // namespace platform::print
