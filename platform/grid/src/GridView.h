#pragma once
// The Qt table view under a GridWnd: a model that only counts rows and
// columns, a delegate and headers that hand every cell to the grid's painter,
// and input that goes to the grid by grid row and column (row 0 is the
// header row, column 0 the header column). Private to the grid layer.
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>

class QAbstractButton;

namespace platform::grid {

class GridWnd;

class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(const GridWnd& grid) : grid_(grid) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex&, int) const override { return {}; }
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    const GridWnd& grid_;
};

class GridHeader : public QHeaderView {
public:
    GridHeader(Qt::Orientation orientation, GridWnd& grid, QWidget* parent);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The grid row under a point of the header (the horizontal header holds
    // the header row and the frozen rows).
    long RowAt(const QPoint& point) const;

    GridWnd& grid_;
};

class GridView : public QTableView {
public:
    explicit GridView(GridWnd& grid);
    // Repaints the corner above the header column.
    void CornerUpdate();
    // Places the headers and the viewport now, so the row area's size is
    // right before the next event.
    void UpdateGeometriesNow() { updateGeometries(); }
    // The row area's width with no scroll bar beside or below it.
    int WidthWithoutBars() const { return maximumViewportSize().width(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The cells, then a dotted frame inside the row area while the view has
    // the focus and no selected row is in sight (an empty list too), so the
    // focus is always seen.
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool SelectedRowInSight() const;

    GridWnd& grid_;
    QAbstractButton* corner_ = nullptr;
};

} // namespace platform::grid
