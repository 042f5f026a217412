/*
 * Paints a job's pages one after another on a single image and keeps a copy of each until the job
 * finishes. Open must come first: it makes the image that Caps measures and the device context
 * paints on. Open also empties the job's Images() and only Finish fills it again, so an aborted
 * job leaves it empty.
 */
#include "ImageSurface.h"

#include "platform/gdi/CDC.h"
#include "platform/print/CPrintInfo.h"

#include <cmath>

namespace platform::print::detail {

ImageSurface::ImageSurface(CPrintInfo& info) : info_(info) {}

bool ImageSurface::Open(std::string& why)
{
    info_.Images().clear();
    const QSize size = info_.ImagePageSize();
    if (size.isEmpty() || info_.ImageDotsPerInch() <= 0) {
        why = "the page images need a size and a resolution";
        return false;
    }
    page_ = QImage(size, QImage::Format_RGB32);
    if (page_.isNull()) {
        why = "no memory for a page image of " + std::to_string(size.width()) + " x " + std::to_string(size.height());
        return false;
    }
    // QImage stores dots per metre: 300 dpi / 0.0254 = 11811.02, kept as 11811.
    const int dotsPerMetre = static_cast<int>(std::lround(info_.ImageDotsPerInch() / 0.0254));
    page_.setDotsPerMeterX(dotsPerMetre);
    page_.setDotsPerMeterY(dotsPerMetre);
    page_.fill(Qt::white);
    return true;
}

gdi::DeviceCaps ImageSurface::Caps() const
{
    const int dpi = info_.ImageDotsPerInch();
    gdi::DeviceCaps caps;
    caps.technology = gdi::DT_RASPRINTER;
    caps.horzRes = caps.physicalWidth = page_.width();
    caps.vertRes = caps.physicalHeight = page_.height();
    caps.logPixelsX = caps.logPixelsY = dpi;
    caps.bitsPixel = 24;
    // 2480 pixels at 300 dpi give 209.97, reported as 210 mm. Open has already refused a
    // resolution of 0.
    caps.horzSizeMm = static_cast<int>(std::lround(page_.width() * 25.4 / dpi));
    caps.vertSizeMm = static_cast<int>(std::lround(page_.height() * 25.4 / dpi));
    return caps;
}

bool ImageSurface::MakeDC(gdi::CDC& dc, const gdi::DeviceCaps& caps) { return dc.CreateForImage(page_, caps); }

bool ImageSurface::NewPage()
{
    // A copy, because the next page is painted over the same image.
    done_.push_back(page_.copy());
    page_.fill(Qt::white);
    return true;
}

bool ImageSurface::Finish(std::string&)
{
    // No NewPage follows the last page, so it is added here: of three pages, two come from
    // NewPage.
    done_.push_back(page_.copy());
    info_.Images() = std::move(done_);
    done_.clear();
    return true;
}

void ImageSurface::Abort() { done_.clear(); }

} // namespace platform::print::detail
