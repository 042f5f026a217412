#pragma once
// The answer to a print dialog that accepts it with the job going to a PDF file.
#include "platform/ui/ModalAnswers.h"

#include <QPrintDialog>
#include <QPrinter>

#include <string>

namespace shell_testing {

inline platform::ui::ModalAnswers::Answer PrintToPdf(const std::string& pdf)
{
    return [pdf](QDialog& dialog) {
        QPrinter* printer = static_cast<QPrintDialog&>(dialog).printer();
        // Accepting writes the dialog's own choices into the printer first.
        dialog.accept();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(pdf));
    };
}

} // namespace shell_testing
