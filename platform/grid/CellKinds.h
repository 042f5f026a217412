#pragma once
// Cells of a grid that are more than text: check-box cells (a label and a
// value "1" or "0", drawn as a box before the label, toggled by a double
// click and by Space on a selected row), static text rows (text no input
// changes) and bold rows (their cells in the standard font at weight 700).
// The grid window owns one; a derived grid fills it and asks it for each
// cell's style; the check-box column draws through CheckBoxPainter. UI
// thread only.
#include "platform/grid/CellStyle.h"

#include "platform/gdi/GdiObjects.h"

#include <QImage>

#include <map>
#include <set>
#include <string>
#include <utility>


namespace platform::gdi {
class CDC;
}

namespace platform::grid {

class CellKinds {
public:
    // Pixels the box takes before a check-box cell's label.
    static constexpr int kBoxWidth = 16;

    // Makes the cell a check box labelled `label`, checked or not.
    void SetCheckBox(long row, int col, std::string label, bool checked);
    bool IsCheckBox(long row, int col) const { return boxes_.count({row, col}) != 0; }
    // "1" for a checked box, "0" for an unchecked one, empty for other cells.
    std::string GetValue(long row, int col) const;
    // Sets a check box's value from "1" or "0"; false (nothing changes) for
    // another cell or value.
    bool SetValue(long row, int col, const std::string& value);
    // Turns a check box's value over; false for other cells.
    bool Toggle(long row, int col);

    // Makes the row a static text row showing `text` in its first column.
    void SetStaticRow(long row, std::string text);
    bool IsStaticRow(long row) const { return static_.count(row) != 0; }
    void SetBoldRow(long row, bool bold);
    bool IsBoldRow(long row) const { return bold_.count(row) != 0; }
    // Forgets every check box, static and bold row.
    void Clear();

    // The pictures of an unchecked and a checked box; without them the box
    // is drawn as a framed square with a tick.
    void SetBoxImages(QImage unchecked, QImage checked);
    // Fills the style of a cell of these kinds (its text, check state and
    // font; `standardFont` gives the bold variant); false for other cells.
    bool ApplyStyle(long row, int col, CellStyle& style, gdi::HFONT standardFont);
    // Draws a check box at the left of `cell`, on the screen or on paper.
    void DrawBox(gdi::CDC& dc, const gdi::RECT& cell, bool checked) const;

private:
    struct Box {
        std::string label;
        bool checked = false;
    };
    std::map<std::pair<long, int>, Box> boxes_;
    std::map<long, std::string> static_;
    std::set<long> bold_;
    QImage unchecked_, checked_;
    gdi::CBitmap uncheckedBitmap_, checkedBitmap_;
    gdi::CFont boldFont_;
    gdi::HFONT boldOf_ = nullptr; // the standard font the bold one was made from
};

} // namespace platform::grid
