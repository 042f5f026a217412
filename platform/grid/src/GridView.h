#pragma once
// The Qt table view under a GridWnd: a model that only counts rows and
// columns, a delegate and headers that hand every cell to the grid's painter,
// and input that goes to the grid by grid row and column (row 0 is the
// header row, column 0 the header column). Private to the grid layer.
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>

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
    GridWnd& grid_;
};

class GridView : public QTableView {
public:
    explicit GridView(GridWnd& grid);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    GridWnd& grid_;
};

} // namespace platform::grid
