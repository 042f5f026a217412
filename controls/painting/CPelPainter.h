#pragma once
// The control library's look: 3-D borders and edges in white, light grey,
// dark grey and black, button faces, arrows, pictures in nine positions and
// text. Every control and windowless element draws through these primitives;
// they are virtual so that a subclass may replace one.
//
// Rectangles are device rectangles (right and bottom exclusive). Colour
// arguments are plain RGB values that are drawn palette-relative; the fixed
// edge pens are plain RGB. `sides` is a bit set: 1 left, 2 top, 4 right,
// 8 bottom (15 all).
#include "controls/painting/CFontHolder.h"
#include "controls/painting/CPictureHolder.h"

#include "VelUtilities/CDrawing.h"

#include <string_view>

class CPelPainter {
public:
    // Edge kinds of DrawEdge3D.
    static constexpr int EDGE_RAISED = 5;
    static constexpr int EDGE_ETCHED = 6;
    static constexpr int EDGE_BUMP = 9;
    static constexpr int EDGE_SUNKEN = 10;
    static constexpr COLORREF NO_COLOR = 0xFFFFFFFF;

    CPelPainter();
    virtual ~CPelPainter();
    CPelPainter(const CPelPainter&) = delete;
    CPelPainter& operator=(const CPelPainter&) = delete;

    // A button face (state 0 up, 1 down) with an arrow (direction 0 left,
    // 1 right, 2 up, 3 down), grey when disabled.
    virtual void DrawArrowButton(platform::gdi::CDC& dc, const platform::gdi::CRect& rect, int state, COLORREF face,
                                 COLORREF arrow, bool large, int direction, bool enabled);
    virtual void DrawBorder(platform::gdi::CDC& dc, platform::gdi::CRect rect, int borderType, COLORREF color,
                            int sides);
    // With `adjust` the rectangle becomes the area inside the border.
    virtual void DrawBorder(platform::gdi::CDC& dc, platform::gdi::CRect& rect, int borderType, COLORREF color,
                            int sides, bool adjust);
    virtual void DrawButtonFace(platform::gdi::CDC& dc, platform::gdi::CRect rect, int state, COLORREF fill);
    // State 0 raised, 1 sunken; the inside filled. With `adjust` the
    // rectangle becomes the filled inside.
    virtual void DrawButtonFace(platform::gdi::CDC& dc, platform::gdi::CRect& rect, int state, COLORREF fill,
                                bool adjust);
    // The picture placed by `position` (enumPos) and clipped to the
    // rectangle (the clip stays). NO_COLOR: no transparent colour, or no
    // disabled rendering.
    virtual void DrawPicture(platform::gdi::CDC& dc, const platform::gdi::CRect& rect, CPictureHolder& picture,
                             int position, platform::gdi::HPALETTE palette, COLORREF transparent, bool enabled,
                             COLORREF disabledBack);
    // Text placed by `position`; vertical placement applies to single lines.
    // Leaves the background mode transparent.
    virtual void DrawText(platform::gdi::CDC& dc, const platform::gdi::CRect& rect, std::string_view text, int position,
                          bool singleLine, COLORREF color, CFontHolder* font);
    // A two-pixel edge; the rectangle shrinks by 2 on every drawn side.
    virtual void DrawEdge3D(platform::gdi::CDC& dc, platform::gdi::CRect& rect, int edge, int sides);

    // The system's 3-D edge metrics, read once.
    static int EdgeWidth();
    static int EdgeHeight();

protected:
    CDrawing m_drawing;
};
