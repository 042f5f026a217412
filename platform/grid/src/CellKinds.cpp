#include "platform/grid/CellKinds.h"

#include <QPainter>

namespace platform::grid {

void CellKinds::SetCheckBox(long row, int col, std::string label, bool checked)
{
    boxes_[{row, col}] = Box{std::move(label), checked};
}

std::string CellKinds::GetValue(long row, int col) const
{
    const auto it = boxes_.find({row, col});
    if (it == boxes_.end()) return {};
    return it->second.checked ? "1" : "0";
}

bool CellKinds::SetValue(long row, int col, const std::string& value)
{
    const auto it = boxes_.find({row, col});
    if (it == boxes_.end() || (value != "1" && value != "0")) return false;
    it->second.checked = value == "1";
    return true;
}

bool CellKinds::Toggle(long row, int col)
{
    const auto it = boxes_.find({row, col});
    if (it == boxes_.end()) return false;
    it->second.checked = !it->second.checked;
    return true;
}

void CellKinds::SetStaticRow(long row, std::string text) { static_[row] = std::move(text); }

void CellKinds::SetBoldRow(long row, bool bold)
{
    if (bold)
        bold_.insert(row);
    else
        bold_.erase(row);
}

void CellKinds::Clear()
{
    boxes_.clear();
    static_.clear();
    bold_.clear();
}

void CellKinds::SetBoxImages(QImage unchecked, QImage checked)
{
    unchecked_ = std::move(unchecked);
    checked_ = std::move(checked);
}

bool CellKinds::ApplyStyle(long row, int col, CellStyle& style, gdi::HFONT standardFont)
{
    bool known = false;
    if (const auto box = boxes_.find({row, col}); box != boxes_.end()) {
        style.value = box->second.label;
        style.checkBox = true;
        style.checked = box->second.checked;
        known = true;
    } else if (const auto text = static_.find(row); text != static_.end()) {
        style.value = col == 1 ? text->second : std::string();
        style.readOnly = true;
        known = true;
    }
    if (bold_.count(row)) {
        if (boldOf_ != standardFont || !boldFont_.GetSafeHandle()) {
            gdi::LOGFONT font;
            gdi::GetObject(standardFont, font);
            font.lfWeight = 700;
            boldFont_.DeleteObject();
            boldFont_.CreateFontIndirect(font);
            boldOf_ = standardFont;
        }
        style.font = static_cast<gdi::HFONT>(boldFont_.GetSafeHandle());
        known = true;
    }
    return known;
}

void CellKinds::PaintBox(QPainter& painter, const QRect& cell, bool checked) const
{
    const QImage& image = checked ? checked_ : unchecked_;
    if (!image.isNull()) {
        painter.drawImage(QPoint(cell.left() + 2, cell.top() + (cell.height() - image.height()) / 2), image);
        return;
    }
    const int side = 12;
    const QRect box(cell.left() + 2, cell.top() + (cell.height() - side) / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    if (checked) {
        painter.setPen(QPen(Qt::black, 2));
        painter.drawLine(box.left() + 3, box.top() + 6, box.left() + 5, box.top() + 8);
        painter.drawLine(box.left() + 5, box.top() + 8, box.left() + 9, box.top() + 3);
    }
    painter.restore();
}

} // namespace platform::grid
