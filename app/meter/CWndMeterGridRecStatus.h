#pragma once
// The record-status cell of the meter data grid: a cell whose value is not
// empty shows the status picture (bitmap 321 of the program's satellite,
// drawn transparently where it holds scheme colour 52) centred in the cell on
// a raster display, and a black "X" on any other device (the printer).
#include "platform/grid/CellPainter.h"

#include <QImage>

namespace platform::locale {
class SatelliteBundle;
}

class CWndMeterGridRecStatus : public platform::grid::CellPainter {
public:
    enum { IDB_RECORD_STATUS = 321 };

    // A bundle without the picture draws nothing on screen.
    explicit CWndMeterGridRecStatus(const platform::locale::SatelliteBundle* resources);

    void Draw(platform::gdi::CDC& dc, const platform::gdi::RECT& cell, long row, int col,
              const platform::grid::CellStyle& style) override;

    int GetWidth() const { return picture_.width(); }
    int GetHeight() const { return picture_.height(); }

private:
    QImage picture_; // the key colour made transparent
};
