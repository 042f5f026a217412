#include "GridView.h"

#include "platform/grid/GridWnd.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyledItemDelegate>

#include <algorithm>

namespace platform::grid {

namespace {

// Paints each cell through the grid, never the style's item look.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(GridWnd& grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        grid_.PaintCell(*painter, option.rect, index.row() + grid_.FirstScrollRow(), index.column() + 1);
    }
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }

private:
    GridWnd& grid_;
};

} // namespace

int GridModel::rowCount(const QModelIndex& parent) const
{
    // The view holds the rows that scroll; the header draws the frozen ones.
    return parent.isValid() ? 0 : static_cast<int>(std::max(0L, grid_.GetRowCount() - grid_.GetFrozenRows()));
}

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_.GetColCount(); }

GridHeader::GridHeader(Qt::Orientation orientation, GridWnd& grid, QWidget* parent)
    : QHeaderView(orientation, parent), grid_(grid)
{
    setSectionsClickable(false);
    setHighlightSections(false);
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (orientation() == Qt::Horizontal)
        grid_.PaintFixedRows(*painter, rect, logicalIndex + 1);
    else
        grid_.PaintCell(*painter, rect, logicalIndex + grid_.FirstScrollRow(), 0);
}

long GridHeader::RowAt(const QPoint& point) const
{
    // The column header holds the header row and the frozen rows below it.
    if (orientation() != Qt::Horizontal) return 0;
    long row = 0;
    while (row < grid_.FrozenRowsShown() && point.y() >= grid_.RowsHeight(0, row)) ++row;
    return row;
}

void GridHeader::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const int index = logicalIndexAt(point);
    grid_.TakeClickFocus();
    if (index < 0) return;
    if (orientation() == Qt::Horizontal)
        grid_.CellPressed(RowAt(point), index + 1, event->button(), event->modifiers(),
                          event->globalPosition().toPoint());
    else
        grid_.CellPressed(index + grid_.FirstScrollRow(), 0, event->button(), event->modifiers(),
                          event->globalPosition().toPoint());
}

void GridHeader::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const int index = logicalIndexAt(point);
    if (index < 0) return;
    if (orientation() == Qt::Horizontal)
        grid_.CellDoubleClicked(RowAt(point), index + 1);
    else
        grid_.CellDoubleClicked(index + grid_.FirstScrollRow(), 0);
}

GridView::GridView(GridWnd& grid) : QTableView(&grid), grid_(grid)
{
    setHorizontalHeader(new GridHeader(Qt::Horizontal, grid, this));
    setVerticalHeader(new GridHeader(Qt::Vertical, grid, this));
    setItemDelegate(new GridDelegate(grid, this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setShowGrid(false);
    setCornerButtonEnabled(false);
    // Tab brings the focus; a click brings it only on the cells and headers
    // (the press handlers below), so a click on a scroll bar scrolls and
    // leaves the focus, and with it the window's state, where it was.
    setFocusPolicy(Qt::TabFocus);
    // Tab and Shift+Tab leave the grid for the next control of the dialog.
    setTabKeyNavigation(false);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(false);
    // The horizontal bar in the classic look: a raised thumb on a chequered
    // shaft. The desktop style draws the shaft beside a long thumb as a box
    // much like a thumb, and users read the bar backwards.
    if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) {
        classic->setParent(this);
        horizontalScrollBar()->setStyle(classic);
    }
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { grid_.TopRowChanged(); });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { grid_.TopRowChanged(); });
    // The corner above the header column shows the header column's cells of
    // the header row and the frozen rows.
    if ((corner_ = findChild<QAbstractButton*>())) corner_->installEventFilter(this);
}

void GridView::CornerUpdate()
{
    if (corner_) corner_->update();
}

bool GridView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != corner_ || event->type() != QEvent::Paint) return QTableView::eventFilter(watched, event);
    QPainter painter(corner_);
    grid_.PaintFixedRows(painter, corner_->rect(), 0);
    return true;
}

void GridView::mousePressEvent(QMouseEvent* event)
{
    // The cell under the pointer is read before the click gives the focus:
    // the window may answer the focus by scrolling to a row of its own.
    const QModelIndex index = indexAt(event->position().toPoint());
    grid_.TakeClickFocus();
    if (!index.isValid()) return;
    grid_.CellPressed(index.row() + grid_.FirstScrollRow(), index.column() + 1, event->button(), event->modifiers(),
                      event->globalPosition().toPoint());
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && event->button() == Qt::LeftButton)
        grid_.CellDoubleClicked(index.row() + grid_.FirstScrollRow(), index.column() + 1);
}

void GridView::keyPressEvent(QKeyEvent* event)
{
    // The grid keeps the arrow and paging keys; every other key (Enter,
    // Escape, ...) goes on to the window holding the grid.
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier) || !grid_.MoveKey(event->key()))
        event->ignore();
}

void GridView::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    viewport()->update();
    grid_.FocusChanged(true);
}

void GridView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
    grid_.FocusChanged(false);
}

bool GridView::SelectedRowInSight() const
{
    const long top = grid_.GetTopRow();
    const long last = top + grid_.RowsPerPage(false) - 1;
    const auto& rows = grid_.GetSelectedRows();
    return std::any_of(rows.begin(), rows.end(), [&](long row) { return row >= top && row <= last; });
}

void GridView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (!hasFocus() || SelectedRowInSight()) return;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
}

} // namespace platform::grid
