#include "platform/print/CPrintInfo.h"

#include <QPrinter>

namespace platform::print {

CPrintInfo::CPrintInfo() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

CPrintInfo::~CPrintInfo() = default;

void CPrintInfo::PrintToPdf(const char* path)
{
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(QString::fromUtf8(path));
}

} // namespace platform::print
