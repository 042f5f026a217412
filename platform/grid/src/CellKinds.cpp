/*
 * Keeps check boxes by cell and static texts and bold marks by row, and turns them into style
 * fields when a cell's style is asked for. SetCheckBox creates a box; GetValue, SetValue and
 * Toggle only work on boxes that exist. ApplyStyle passes label and checked state on in the style,
 * and DrawBox paints the box from the bitmaps SetBoxImages made, or from filled rectangles when
 * there are none.
 */
#include "platform/grid/CellKinds.h"

#include "platform/gdi/CDC.h"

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
    // Only the exact texts "1" and "0" count; anything else returns false and leaves the box as it
    // was.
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
    // The old bitmaps go first; a null image leaves its bitmap empty, which makes DrawBox fall
    // back to the drawn square.
    uncheckedBitmap_.DeleteObject();
    checkedBitmap_.DeleteObject();
    if (!unchecked_.isNull()) uncheckedBitmap_.Attach(gdi::CreateBitmapFromImage(unchecked_));
    if (!checked_.isNull()) checkedBitmap_.Attach(gdi::CreateBitmapFromImage(checked_));
}

bool CellKinds::ApplyStyle(long row, int col, CellStyle& style, gdi::HFONT standardFont)
{
    bool known = false;
    // A box wins over its row's static text: it keeps its label and is not made read-only here.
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
        // The bold copy is kept until another standard font comes in, so painting many bold cells
        // creates one font.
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
    // A column painter draws these cells: it gets the font to draw with.
    if (known && !style.font) style.font = standardFont;
    return known;
}

void CellKinds::DrawBox(gdi::CDC& dc, const gdi::RECT& cell, bool checked) const
{
    const QImage& image = checked ? checked_ : unchecked_;
    const gdi::CBitmap& bitmap = checked ? checkedBitmap_ : uncheckedBitmap_;
    const int left = cell.left + 2;
    if (!image.isNull() && bitmap.GetSafeHandle()) {
        // The 1 leaves out the grid line at the cell's bottom: a 20 pixel cell and a 13 pixel
        // image give (20 - 1 - 13) / 2 = 3 pixels above.
        const int top = cell.top + (cell.bottom - cell.top - 1 - image.height()) / 2;
        gdi::CDC memory;
        memory.CreateCompatibleDC(&dc);
        const gdi::HBITMAP old = memory.SelectObject(static_cast<gdi::HBITMAP>(bitmap.GetSafeHandle()));
        dc.BitBlt(left, top, image.width(), image.height(), &memory, 0, 0, gdi::SRCCOPY);
        memory.SelectObject(old);
        return;
    }
    // A framed white square, with a tick when checked.
    const int side = 12;
    const int top = cell.top + (cell.bottom - cell.top - 1 - side) / 2;
    const COLORREF frame = gdi::RGB(64, 64, 64), tick = gdi::RGB(0, 0, 0);
    dc.FillSolidRect(gdi::RECT{left, top, left + side, top + side}, frame);
    dc.FillSolidRect(gdi::RECT{left + 1, top + 1, left + side - 1, top + side - 1}, gdi::RGB(255, 255, 255));
    if (!checked) return;
    // Each point is one pixel wide and two tall.
    const int points[][2] = {{3, 6}, {4, 7}, {5, 8}, {6, 7}, {7, 6}, {8, 5}, {9, 4}};
    for (const auto& p : points)
        dc.FillSolidRect(gdi::RECT{left + p[0], top + p[1], left + p[0] + 1, top + p[1] + 2}, tick);
}

} // namespace platform::grid
