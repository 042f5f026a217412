#include "PrinterSurface.h"

#include "PdfFileCheck.h"
#include "platform/gdi/CDC.h"

#include <QPrinter>

namespace platform::print::detail {

PrinterSurface::PrinterSurface(QPrinter& printer, Use use) : printer_(printer), use_(use)
{
    if (use_ == Use::Output && printer_.outputFormat() == QPrinter::PdfFormat && !printer_.outputFileName().isEmpty())
        file_.emplace(printer_.outputFileName());
}

PrinterSurface::~PrinterSurface()
{
    if (painter_.isActive()) Abort();
    // The job's printer names the target again, not the file written beside it.
    if (file_) printer_.setOutputFileName(file_->Target());
}

bool PrinterSurface::Open(std::string& why)
{
    // A PDF page is all paper: no border that a printer could not reach.
    if (printer_.outputFormat() == QPrinter::PdfFormat) printer_.setFullPage(true);
    const QString target = printer_.outputFileName();
    if (file_) {
        if (file_->Open()) printer_.setOutputFileName(file_->WritePath());
    }
    if ((file_ && file_->WritePath().isEmpty()) || !painter_.begin(&printer_)) {
        why = "the printer could not be opened" + (target.isEmpty() ? std::string() : " for " + target.toStdString());
        return false;
    }
    return true;
}

gdi::DeviceCaps PrinterSurface::Caps() const
{
    gdi::DeviceCaps caps;
    caps.technology = gdi::DT_RASPRINTER;
    const int dpi = printer_.resolution();
    const QRect page = printer_.pageLayout().paintRectPixels(dpi);
    const QRect paper = printer_.pageLayout().fullRectPixels(dpi);
    caps.horzRes = page.width();
    caps.vertRes = page.height();
    caps.logPixelsX = printer_.logicalDpiX();
    caps.logPixelsY = printer_.logicalDpiY();
    caps.bitsPixel = 24;
    caps.horzSizeMm = printer_.widthMM();
    caps.vertSizeMm = printer_.heightMM();
    caps.physicalWidth = paper.width();
    caps.physicalHeight = paper.height();
    caps.physicalOffsetX = page.left() - paper.left();
    caps.physicalOffsetY = page.top() - paper.top();
    return caps;
}

bool PrinterSurface::MakeDC(gdi::CDC& dc, const gdi::DeviceCaps& caps) { return dc.CreateForPainter(painter_, caps); }

bool PrinterSurface::NewPage() { return printer_.newPage(); }

bool PrinterSurface::Finish(std::string& why)
{
    if (!painter_.end()) {
        why = "the printer could not finish the job";
        return false;
    }
    if (!file_) return true;
    // The writer reports a job done even when the disk refused part of it.
    std::string broken;
    if (!IsCompletePdf(file_->WritePath(), broken)) {
        why = "the PDF file " + file_->Target().toStdString() + " could not be written whole (" + broken +
              "; the disk may be full); the file there before was left as it was";
        file_->Discard();
        return false;
    }
    return file_->Commit(why);
}

bool PrinterSurface::FileFailure(std::string& file, DWORD& error) const
{
    if (!file_) return false;
    file = file_->Target().toStdString();
    error = file_->Error();
    return true;
}

void PrinterSurface::Abort()
{
    // The preview's printer cannot abort (its pages would be freed under the
    // window); the window shows what was drawn and the job reports the stop.
    if (use_ == Use::Output) printer_.abort();
    if (painter_.isActive()) painter_.end();
    if (file_) file_->Discard();
}

} // namespace platform::print::detail
