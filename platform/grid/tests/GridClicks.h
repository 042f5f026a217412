#pragma once
// Mouse input on a grid's cell as a user gives it: on the part of the view
// (cells or header) under the cell's centre. For tests.
#include "platform/grid/GridWnd.h"

#include <QTest>

#include <gtest/gtest.h>

namespace platform::grid::grid_testing {

inline void ClickCell(GridWnd& grid, long row, int col, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = {}, bool twice = false)
{
    const QPoint point = grid.CellRect(row, col).center();
    QWidget* target = grid.childAt(point);
    ASSERT_NE(target, nullptr);
    const QPoint at = target->mapFrom(&grid, point);
    if (twice)
        QTest::mouseDClick(target, button, modifiers, at);
    else
        QTest::mouseClick(target, button, modifiers, at);
}

} // namespace platform::grid::grid_testing
