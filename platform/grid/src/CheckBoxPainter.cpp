/*
 * Draws a cell's optional check box and, beside it, one line of text cut to the cell; box state,
 * font and colour come from the style.
 */
#include "platform/grid/CheckBoxPainter.h"

#include "platform/gdi/CDC.h"

namespace platform::grid {

namespace {

constexpr int kTextInset = 2; // pixels between a cell's edge (or its box) and its text

} // namespace

void CheckBoxPainter::Draw(gdi::CDC& dc, const gdi::RECT& cell, long, int, const CellStyle& style)
{
    if (style.checkBox) kinds_.DrawBox(dc, cell, style.checked);
    if (style.value.empty()) return;
    gdi::RECT text{cell.left + kTextInset + (style.checkBox ? CellKinds::kBoxWidth : 0), cell.top,
                   cell.right - 1 - kTextInset, cell.bottom - 1};
    unsigned format = gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX;
    if (style.ellipsis) format |= gdi::DT_END_ELLIPSIS;
    // Without a font in the style, old stays null and the text takes whatever font the context
    // already holds.
    const gdi::HFONT old = style.font ? dc.SelectObject(style.font) : nullptr;
    dc.SetBkMode(gdi::TRANSPARENT);
    dc.SetTextColor(style.textColor);
    dc.DrawText(style.value, text, format);
    if (old) dc.SelectObject(old);
}

} // namespace platform::grid
