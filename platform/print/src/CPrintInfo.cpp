/*
 * Sets where a job's pages go and creates the one printer the job owns; page images take their
 * size and resolution from the job, not from that printer.
 */
#include "platform/print/CPrintInfo.h"

#include <QPrinter>

namespace platform::print {

CPrintInfo::CPrintInfo() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

// Defined here, where QPrinter is a complete type, because the header only declares it.
CPrintInfo::~CPrintInfo() = default;

void CPrintInfo::PrintToPdf(const char* path, int dotsPerInch)
{
    target_ = PrintTarget::Printer;
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(QString::fromUtf8(path));
    if (dotsPerInch > 0) printer_->setResolution(dotsPerInch);
}

void CPrintInfo::PrintToPreview(QWidget* parent)
{
    target_ = PrintTarget::Preview;
    previewParent_ = parent;
}

void CPrintInfo::PrintToImages(int widthPixels, int heightPixels, int dotsPerInch)
{
    target_ = PrintTarget::Images;
    imageSize_ = QSize(widthPixels, heightPixels);
    imageDpi_ = dotsPerInch;
}

} // namespace platform::print
