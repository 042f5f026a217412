#pragma once
// A job on a QPrinter: a printing device, a PDF file or the preview window's
// printer. A PDF file is written beside its target and replaces it only when
// the job finishes; PDF pages have no unprintable border.
#include "PageSurface.h"
#include "ReplacedFile.h"

#include <QPainter>

#include <optional>

class QPrinter;

namespace platform::print::detail {

class PrinterSurface : public PageSurface {
public:
    enum class Use {
        Output,  // a device or a PDF file (written beside its target)
        Preview, // the preview window's pages
    };
    PrinterSurface(QPrinter& printer, Use use);
    ~PrinterSurface() override;

    bool Open(std::string& why) override;
    gdi::DeviceCaps Caps() const override;
    bool MakeDC(gdi::CDC& dc, const gdi::DeviceCaps& caps) override;
    bool NewPage() override;
    bool Finish(std::string& why) override;
    void Abort() override;
    bool FileFailure(std::string& file, DWORD& error) const override;

private:
    QPrinter& printer_;
    Use use_;
    QPainter painter_;
    std::optional<ReplacedFile> file_;
};

} // namespace platform::print::detail
