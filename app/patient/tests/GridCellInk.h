#pragma once
// What a grid painted in a cell: its text starts near the cell's left edge
// and is as wide as the grid's standard font makes it.
#include "platform/gdi/CDC.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/grid/GridWnd.h"
#include "testing/ImageInk.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>

namespace patient_testing {

// The width the grid's standard font gives the text.
inline int GridTextWidth(const platform::grid::GridWnd& grid, const std::string& text)
{
    QImage scratch(4, 4, QImage::Format_RGB32);
    QPainter painter(&scratch);
    platform::gdi::CDC dc;
    if (!dc.CreateForPainter(painter, platform::gdi::ScreenDeviceCaps())) return -1;
    dc.SelectObject(grid.GetStandardFont());
    return dc.GetTextExtent(text).cx;
}

// Expects `shot` (the grid's grab) to show `text` in cell (row, col).
inline void ExpectCellText(const QImage& shot, const platform::grid::GridWnd& grid, long row, int col,
                           const std::string& text)
{
    SCOPED_TRACE(text);
    const QRect place = grid.CellRect(row, col).adjusted(1, 1, -1, -1);
    const QRgb back = shot.pixel(place.topLeft());
    const QRect ink = beacon_testing::InkBox(shot, place, back);
    const int width = GridTextWidth(grid, text);
    EXPECT_LT(ink.left() - place.left(), 8);
    EXPECT_GE(ink.width(), width * 8 / 10);
    EXPECT_LE(ink.width(), width + 2);
}

} // namespace patient_testing
