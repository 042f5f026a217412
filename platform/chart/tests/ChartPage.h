#pragma once
// An image with a device context of a given resolution (no antialiasing) and a
// chart of 0 to 8 by 0 to 600 over a plot rectangle inside it, for exact pixel
// checks of chart painting at screen and page resolutions.
#include "platform/chart/ChartAxis.h"
#include "platform/chart/ChartScale.h"
#include "platform/gdi/CDC.h"

#include <QImage>

#include <set>

struct ChartPage {
    explicit ChartPage(int dpi)
        : dpi(dpi),
          image(platform::chart::ScaleScreenPixels(200, dpi), platform::chart::ScaleScreenPixels(150, dpi), QImage::Format_RGB32),
          plot(platform::chart::ScaleScreenPixels(20, dpi), platform::chart::ScaleScreenPixels(10, dpi), platform::chart::ScaleScreenPixels(190, dpi),
               platform::chart::ScaleScreenPixels(130, dpi))
    {
        image.fill(Qt::cyan);
        platform::gdi::DeviceCaps caps;
        caps.horzRes = image.width();
        caps.vertRes = image.height();
        caps.logPixelsX = caps.logPixelsY = dpi;
        dc.CreateForImage(image, caps);
        x.SetMax(8.0);
        x.SetStep(1.0);
        y.SetMax(600.0);
        y.SetStep(50.0);
    }
    platform::chart::ChartScale Scale() const { return platform::chart::ChartScale(plot, x, y); }
    COLORREF At(int px, int py) const
    {
        const QRgb c = image.pixel(px, py);
        return platform::gdi::RGB(qRed(c), qGreen(c), qBlue(c));
    }
    std::set<int> RowsOf(COLORREF color, int column) const
    {
        std::set<int> rows;
        for (int py = 0; py < image.height(); ++py)
            if (At(column, py) == color) rows.insert(py);
        return rows;
    }
    std::set<int> ColumnsOf(COLORREF color, int row) const
    {
        std::set<int> columns;
        for (int px = 0; px < image.width(); ++px)
            if (At(px, row) == color) columns.insert(px);
        return columns;
    }

    int dpi;
    QImage image;
    platform::gdi::CRect plot;
    platform::gdi::CDC dc;
    platform::chart::ChartAxis x{platform::chart::AxisIndex::X};
    platform::chart::ChartAxis y{platform::chart::AxisIndex::Y};
};

