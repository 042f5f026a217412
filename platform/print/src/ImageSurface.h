#pragma once
// A job painted into page images at the job's chosen size and resolution,
// without unprintable border, as a printer's device context would see it.
// The pages reach the job only when it finishes.
#include "PageSurface.h"

#include <QImage>

#include <vector>

namespace platform::print {
class CPrintInfo;
}

namespace platform::print::detail {

class ImageSurface : public PageSurface {
public:
    explicit ImageSurface(CPrintInfo& info);

    bool Open(std::string& why) override;
    gdi::DeviceCaps Caps() const override;
    bool MakeDC(gdi::CDC& dc, const gdi::DeviceCaps& caps) override;
    bool NewPage() override;
    bool Finish(std::string& why) override;
    void Abort() override;

private:
    CPrintInfo& info_;
    QImage page_; // the page being painted; the device context paints on this object
    std::vector<QImage> done_;
};

} // namespace platform::print::detail
