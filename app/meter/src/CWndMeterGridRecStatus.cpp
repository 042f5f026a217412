#include "app/meter/CWndMeterGridRecStatus.h"

#include "VelUtilities/COrvScheme.h"
#include "platform/gdi/CDC.h"
#include "platform/locale/SatelliteBundle.h"

CWndMeterGridRecStatus::CWndMeterGridRecStatus(const platform::locale::SatelliteBundle* resources)
{
    if (!resources) return;
    const auto bytes = resources->ReadFile("bitmaps/" + std::to_string(int(IDB_RECORD_STATUS)) + ".png");
    QImage image;
    if (!bytes || !image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size())))
        return;
    image = image.convertToFormat(QImage::Format_ARGB32);
    const COLORREF key = COrvScheme::GetRGBColor(COrvScheme::CLR_TRANSPARENT);
    const QRgb keyRgb = qRgb(platform::gdi::GetRValue(key), platform::gdi::GetGValue(key), platform::gdi::GetBValue(key));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (keyRgb & 0xFFFFFF)) image.setPixel(x, y, qRgba(0, 0, 0, 0));
    picture_ = image;
}

void CWndMeterGridRecStatus::Draw(platform::gdi::CDC& dc, const platform::gdi::RECT& cell, long, int,
                                  const platform::grid::CellStyle& style)
{
    using namespace platform::gdi;
    if (style.value.empty()) return;
    if (dc.GetDeviceCaps(TECHNOLOGY) != DT_RASDISPLAY) {
        RECT text{cell.left, cell.top, cell.right - 1, cell.bottom - 1};
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(0, 0, 0) | 0x02000000u);
        dc.DrawText("X", text, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        return;
    }
    if (picture_.isNull()) return;
    const int left = cell.left + (cell.right - cell.left - picture_.width()) / 2;
    const int top = cell.top + (cell.bottom - cell.top - 1 - picture_.height()) / 2;
    dc.DrawImage(RECT{left, top, left + picture_.width(), top + picture_.height()}, picture_);
}
