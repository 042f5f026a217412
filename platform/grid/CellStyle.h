#pragma once
// How one cell of a grid looks: what the grid's style query answers for it.
#include "platform/gdi/GdiTypes.h"

#include <string>

namespace platform::grid {

enum class CellAlign { Left = 0, Center = 1, Right = 2 };

struct CellStyle {
    COLORREF interior = gdi::RGB(255, 255, 255);
    COLORREF textColor = gdi::RGB(0, 0, 0);
    gdi::HFONT font = nullptr; // null: the grid's standard font
    bool ellipsis = false;     // a text too long for the cell ends in "..."
    CellAlign align = CellAlign::Left;
    bool readOnly = true;
    std::string value; // the text shown
    bool multiLine = false; // line breaks in the value start new lines, from the cell's top
    bool checkBox = false; // a check box before the text (CellKinds)
    bool checked = false;  // the check box's state
    // The value is rich text (RichText.h), drawn from the cell's top in the
    // style's font where the text names none.
    bool richText = false;
    // A border line in place of the grid line on the cell's bottom or right edge.
    bool borderBottom = false;
    bool borderRight = false;
};

// Rows a user may select: none, one, or several whole rows.
enum class SelectionMode { None = 0, SingleRow = 1, MultipleRows = 2 };

} // namespace platform::grid
